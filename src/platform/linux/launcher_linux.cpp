#include "platform/linux/launcher_linux.h"

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "core/system/environment.h"

namespace orvane {

void XdgOpenLauncher::open_link(std::string_view link) {
  // PATH may be replaced while the program runs: it is searched, and the
  // environment copied, under the environment lock, not by the C library.
  const auto program = find_program_("xdg-open");
  if (!program) return;
  std::string file = program->string();
  std::string argument(link);
  char* argv[] = {file.data(), argument.data(), nullptr};
  std::vector<std::string> entries = environment_snapshot();
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, file.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return;
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace orvane

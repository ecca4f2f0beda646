#include "platform/linux/launcher_linux.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "core/system/environment.h"
#include "platform/linux/spawn.h"

namespace orvane {
namespace {

// Started without a shell, with a copy of the environment taken under its
// lock (PATH may be replaced while the program runs); 0 or the errno.
int spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const ChildSetup& setup) {
  const auto child = spawn_child(program, args, environment_snapshot(), setup);
  if (!child) return child.error();
  // Never waited for by the caller: a thread of its own reaps it.
  std::thread([pid = child->pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace

void XdgOpenLauncher::open_link(std::string_view link) {
  const auto program = find_program_("xdg-open");
  if (!program) return;
  (void)spawn_detached(*program, {std::string(link)}, ChildSetup{});
}

Status XdgOpenLauncher::open_console(const ConsoleCommand& command) {
  for (const std::string& arg : command.args) {
    if (arg.find('\0') != std::string::npos) return fail("an argument holds a NUL character");
  }
  // A session of its own, so that the window outlives the program if the user
  // quits it.
  ChildSetup setup;
  setup.input = ChildStream::null_device();
  setup.working_dir = command.working_dir;
  setup.leads = ChildLeads::Session;
  setup.default_signals = true;
  if (const int error = spawn_detached(command.program, command.args, setup); error != 0) {
    return fail(std::system_category().message(error));
  }
  return ok();
}

}  // namespace orvane

#include "platform/linux/launcher_linux.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/system/environment.h"

namespace orvane {
namespace {

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// Started without a shell, with a copy of the environment taken under its
// lock (PATH may be replaced while the program runs); 0 or the errno.
int spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const SpawnSetup& setup) {
  std::vector<std::string> argv_texts{program.string()};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = environment_snapshot();
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes,
                                  argv.data(), envp.data());
  if (spawned != 0) return spawned;
  // Never waited for by the caller: a thread of its own reaps it.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace

void XdgOpenLauncher::open_link(std::string_view link) {
  const auto program = find_program_("xdg-open");
  if (!program) return;
  const SpawnSetup setup;
  (void)spawn_detached(*program, {std::string(link)}, setup);
}

Status XdgOpenLauncher::open_console(const ConsoleCommand& command) {
  for (const std::string& arg : command.args) {
    if (arg.find('\0') != std::string::npos) return fail("an argument holds a NUL character");
  }
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!command.working_dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, command.working_dir.c_str());
  }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif
  // A session of its own, so that the window outlives the program if the user
  // quits it; every signal at its default and none blocked.
  sigset_t no_signals, all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &all_signals);
  if (const int error = spawn_detached(command.program, command.args, setup); error != 0) {
    return fail(std::system_category().message(error));
  }
  return ok();
}

}  // namespace orvane

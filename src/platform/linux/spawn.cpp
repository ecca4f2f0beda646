#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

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

void add_stream(SpawnSetup& setup, const ChildStream& stream, int target) {
  switch (stream.from) {
    case ChildStream::From::Ours:
      return;
    case ChildStream::From::NullDevice:
      posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                       target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
      return;
    case ChildStream::From::Descriptor:
      posix_spawn_file_actions_adddup2(&setup.actions, stream.fd, target);
      return;
  }
}

void add_attributes(SpawnSetup& setup, const ChildSetup& child) {
  short flags = 0;
  if (child.leads == ChildLeads::Group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&setup.attributes, 0);
  } else if (child.leads == ChildLeads::Session) {
    flags |= POSIX_SPAWN_SETSID;
  }
  if (child.default_signals) {
    sigset_t no_signals, all_signals;
    sigemptyset(&no_signals);
    sigfillset(&all_signals);
    flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &all_signals);
  }
  if (flags != 0) posix_spawnattr_setflags(&setup.attributes, flags);
}

}  // namespace

std::expected<pid_t, int> spawn_child(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      std::vector<std::string> environment,
                                      const ChildSetup& setup) {
  SpawnSetup spawn;
  add_stream(spawn, setup.input, STDIN_FILENO);
  add_stream(spawn, setup.output, STDOUT_FILENO);
  add_stream(spawn, setup.error, STDERR_FILENO);
  if (!setup.working_dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&spawn.actions, setup.working_dir.c_str());
  }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  if (setup.close_other_descriptors) {
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);
  }
#endif
  add_attributes(spawn, setup);

  std::vector<std::string> argv_texts{program.string()};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(environment);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &spawn.actions, &spawn.attributes,
                                    argv.data(), envp.data());
  if (spawned != 0) return std::unexpected(spawned);
  return child;
}

}  // namespace orvane

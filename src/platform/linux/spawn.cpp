#include "platform/linux/spawn.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
constexpr bool SPAWN_CLOSES_DESCRIPTORS = true;
#else
constexpr bool SPAWN_CLOSES_DESCRIPTORS = false;
#endif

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

std::expected<pid_t, int> posix_start(const std::filesystem::path& program, char** argv,
                                      char** envp, const ChildSetup& setup) {
  SpawnSetup spawn;
  add_stream(spawn, setup.input, STDIN_FILENO);
  add_stream(spawn, setup.output, STDOUT_FILENO);
  add_stream(spawn, setup.error, STDERR_FILENO);
  if (!setup.working_dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&spawn.actions, setup.working_dir.c_str());
  }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);
#endif
  add_attributes(spawn, setup);
  pid_t child = -1;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &spawn.actions, &spawn.attributes, argv, envp);
  if (spawned != 0) return std::unexpected(spawned);
  return child;
}

// ---- fork and exec, for what posix_spawn cannot do ----
// Between the fork and the exec the child runs only system calls that are
// safe after a fork in a program with threads.

// Every descriptor from `from` up, but `kept`.
void close_from(int from, int kept, int limit) {
#ifdef SYS_close_range
  const auto close_range = [](unsigned first, unsigned last) {
    return first > last || ::syscall(SYS_close_range, first, last, 0) == 0;
  };
  if (close_range(static_cast<unsigned>(from), static_cast<unsigned>(kept) - 1) &&
      close_range(static_cast<unsigned>(kept) + 1, ~0U)) {
    return;
  }
#endif
  for (int fd = from; fd < limit; ++fd) {
    if (fd != kept) ::close(fd);
  }
}

bool put_stream(const ChildStream& stream, int target) {
  switch (stream.from) {
    case ChildStream::From::Ours:
      return true;
    case ChildStream::From::NullDevice: {
      const int fd = ::open("/dev/null", target == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (fd < 0) return false;
      if (fd == target) return true;
      const bool put = ::dup2(fd, target) == target;
      ::close(fd);
      return put;
    }
    case ChildStream::From::Descriptor:
      if (stream.fd == target) return ::fcntl(target, F_SETFD, 0) == 0;
      return ::dup2(stream.fd, target) == target;
  }
  return false;
}

// The child's errno goes to its starter.
[[noreturn]] void fail_child(int report) {
  const int code = errno;
  (void)!::write(report, &code, sizeof code);
  ::_exit(127);
}

// `mask`: the signal mask the program is to start with.
[[noreturn]] void run_child(const char* program, char** argv, char** envp, const ChildSetup& setup,
                            const sigset_t& mask, int report, int descriptor_limit) {
  const auto fail = [report] { fail_child(report); };
  // Into the run's cgroup first, so that all it starts is there too.
  if (setup.cgroup_procs >= 0) (void)!::write(setup.cgroup_procs, "0", 1);
  if (setup.leads == ChildLeads::Group && ::setpgid(0, 0) != 0) fail();
  if (setup.leads == ChildLeads::Session && ::setsid() < 0) fail();
  if (setup.default_signals) {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &by_default, nullptr);
  }
  if (!put_stream(setup.input, STDIN_FILENO) || !put_stream(setup.output, STDOUT_FILENO) ||
      !put_stream(setup.error, STDERR_FILENO)) {
    fail();
  }
  if (!setup.working_dir.empty() && ::chdir(setup.working_dir.c_str()) != 0) fail();
  close_from(STDERR_FILENO + 1, report, descriptor_limit);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ::execve(program, argv, envp);
  fail_child(report);
}

std::expected<pid_t, int> fork_start(const std::filesystem::path& program, char** argv, char** envp,
                                     const ChildSetup& setup) {
  // The exec's failure comes back through a pipe that the exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(errno);
  rlimit files{};
  const int limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                        ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                        : 1 << 16;
  // No handler of ours may run in the child before its exec.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  sigset_t none;
  sigemptyset(&none);
  const pid_t child = ::fork();
  if (child == 0) {
    run_child(program.c_str(), argv, envp, setup, setup.default_signals ? none : old, report[1],
              limit);
  }
  const int forked = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return std::unexpected(forked);
  }
  int code = 0;
  ssize_t got;
  while ((got = ::read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == 0) return child;
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return std::unexpected(got == sizeof code ? code : EIO);
}

}  // namespace

std::expected<pid_t, int> spawn_child(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      std::vector<std::string> environment,
                                      const ChildSetup& setup) {
  std::vector<std::string> argv_texts{program.string()};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(environment);
  // posix_spawn cannot join a cgroup, nor close descriptors with an older C library.
  if (setup.cgroup_procs >= 0 || !SPAWN_CLOSES_DESCRIPTORS) {
    return fork_start(program, argv.data(), envp.data(), setup);
  }
  return posix_start(program, argv.data(), envp.data(), setup);
}

}  // namespace orvane

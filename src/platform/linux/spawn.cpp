#include "platform/linux/spawn.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/signal_sets.h"

namespace orvane {
namespace {

#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
constexpr bool SPAWN_CLOSES_DESCRIPTORS = true;
#else
constexpr bool SPAWN_CLOSES_DESCRIPTORS = false;
#endif

// Where the child finds ChildSetup::passed.
constexpr int PASSED_FD = 3;
// What the child reports before its exec, followed by the errno, when it
// could not join its cgroup.
constexpr int OUTSIDE_CGROUP = -1;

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
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (child.leads == ChildLeads::Group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&setup.attributes, 0);
  } else if (child.leads == ChildLeads::Session) {
    flags |= POSIX_SPAWN_SETSID;
  }
  // The C library's own signals are always among those set to their
  // default: the child would otherwise start with them ignored.
  const sigset_t defaults = child.default_signals ? every_signal() : library_signals();
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  if (child.default_signals) {
    sigset_t no_signals;
    sigemptyset(&no_signals);
    flags |= POSIX_SPAWN_SETSIGMASK;
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  }
  posix_spawnattr_setflags(&setup.attributes, flags);
}

// The first descriptor a child does not inherit.
int first_closed(const ChildSetup& setup) { return setup.passed >= 0 ? PASSED_FD + 1 : PASSED_FD; }

std::expected<pid_t, int> posix_start(const std::filesystem::path& program, char** argv,
                                      char** envp, const ChildSetup& setup) {
  SpawnSetup spawn;
  add_stream(spawn, setup.input, STDIN_FILENO);
  add_stream(spawn, setup.output, STDOUT_FILENO);
  add_stream(spawn, setup.error, STDERR_FILENO);
  if (setup.passed >= 0) posix_spawn_file_actions_adddup2(&spawn.actions, setup.passed, PASSED_FD);
  if (!setup.working_dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&spawn.actions, setup.working_dir.c_str());
  }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, first_closed(setup));
#endif
  add_attributes(spawn, setup);
  pid_t child = -1;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &spawn.actions, &spawn.attributes, argv, envp);
  if (spawned != 0) return std::unexpected(spawned);
  return child;
}

// ---- clone or fork, and exec, for what posix_spawn cannot do ----
// Between the start and the exec the child runs only system calls that are
// safe after a fork in a program with threads. Started by clone3 it also
// shares our memory until its exec, as posix_spawn's child does: it writes
// nothing but its own stack and the errno of the thread that started it,
// which waits meanwhile.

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

bool join_cgroup(int folder) {
  const int procs = ::openat(folder, "cgroup.procs", O_WRONLY | O_CLOEXEC);
  if (procs < 0) return false;
  const bool joined = ::write(procs, "0", 1) == 1;
  const int code = errno;
  ::close(procs);
  errno = code;
  return joined;
}

// What the child needs between its start and its exec, made beforehand.
struct ChildStart {
  const char* program;
  char** argv;
  char** envp;
  const ChildSetup* setup;
  // The signal mask the program is to start with.
  sigset_t mask;
  // Where the child's errno goes to its starter.
  int report;
  int descriptor_limit;
  // Started in setup->cgroup by the kernel.
  bool in_cgroup;
};

[[noreturn]] void fail_child(int report) {
  const int code = errno;
  (void)!::write(report, &code, sizeof code);
  ::_exit(127);
}

[[noreturn]] void run_child(const ChildStart& start) {
  const ChildSetup& setup = *start.setup;
  const auto fail = [&start] { fail_child(start.report); };
  // Into the run's cgroup first, so that all it starts is there too; where
  // the system refuses, it runs in ours, and its starter hears of it.
  if (setup.cgroup >= 0 && !start.in_cgroup && !join_cgroup(setup.cgroup)) {
    const int refusal[2] = {OUTSIDE_CGROUP, errno};
    (void)!::write(start.report, refusal, sizeof refusal);
  }
  if (setup.leads == ChildLeads::Group && ::setpgid(0, 0) != 0) fail();
  if (setup.leads == ChildLeads::Session && ::setsid() < 0) fail();
  // No handler of ours may run here once signals are let through (it would
  // run on our memory); the exec would drop them anyway, ignored ones stay.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0) continue;
    if (!setup.default_signals && action.sa_handler == SIG_IGN) continue;
    if (action.sa_handler == SIG_DFL) continue;
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    ::sigaction(signal, &by_default, nullptr);
  }
  if (!put_stream(setup.input, STDIN_FILENO) || !put_stream(setup.output, STDOUT_FILENO) ||
      !put_stream(setup.error, STDERR_FILENO)) {
    fail();
  }
  if (setup.passed >= 0 && ::dup2(setup.passed, PASSED_FD) != PASSED_FD) fail();
  if (!setup.working_dir.empty() && ::chdir(setup.working_dir.c_str()) != 0) fail();
  close_from(first_closed(setup), start.report, start.descriptor_limit);
  ::pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
  ::execve(start.program, start.argv, start.envp);
  fail_child(start.report);
}

// A sanitizer's runtime in the child, on our memory, can leave its own locks
// taken (and its checks do not expect a stack of the child's own): its
// builds take the fork.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ORVANE_SANITIZED 1
#endif
#endif

#if defined(__x86_64__) && defined(SYS_clone3) && defined(CLONE_INTO_CGROUP) && \
    !defined(ORVANE_SANITIZED)
constexpr bool CAN_CLONE_INTO_CGROUP = true;

void clone_entry(void* start) { run_child(*static_cast<const ChildStart*>(start)); }

// clone3, the child on a stack of its own, where it calls `entry(argument)`
// and never comes back: the child's id, or the negated errno.
long clone3_with_entry(clone_args& args, void (*entry)(void*), void* argument) {
  register void (*entry_register)(void*) asm("r12") = entry;
  register void* argument_register asm("r13") = argument;
  long result = SYS_clone3;
  asm volatile(
      "syscall\n\t"
      "testq %%rax, %%rax\n\t"
      "jnz 1f\n\t"
      "xorl %%ebp, %%ebp\n\t"
      "movq %%r13, %%rdi\n\t"
      "callq *%%r12\n\t"
      "ud2\n"
      "1:"
      : "+a"(result)
      : "D"(&args), "S"(sizeof args), "r"(entry_register), "r"(argument_register)
      : "rcx", "r11", "memory", "cc");
  return result;
}

// The kernel starts the child in the cgroup, and the child shares our memory
// until its exec: neither a copy of this large program's page tables (tens
// of milliseconds) nor a move between cgroups afterwards.
std::expected<pid_t, int> clone_into_cgroup(ChildStart& start) {
  constexpr std::size_t STACK_SIZE = 128 * 1024;
  void* stack = ::mmap(nullptr, STACK_SIZE, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return std::unexpected(errno);
  clone_args args{};
  args.flags = CLONE_VM | CLONE_VFORK | CLONE_INTO_CGROUP;
  args.exit_signal = SIGCHLD;
  args.stack = reinterpret_cast<std::uintptr_t>(stack);
  args.stack_size = STACK_SIZE;
  args.cgroup = static_cast<std::uint64_t>(start.setup->cgroup);
  start.in_cgroup = true;
  // The child has left the stack when this returns: it has run its exec or ended.
  const long started = clone3_with_entry(args, clone_entry, &start);
  start.in_cgroup = false;
  ::munmap(stack, STACK_SIZE);
  if (started < 0) return std::unexpected(static_cast<int>(-started));
  return static_cast<pid_t>(started);
}
#else
constexpr bool CAN_CLONE_INTO_CGROUP = false;

std::expected<pid_t, int> clone_into_cgroup(ChildStart&) { return std::unexpected(ENOSYS); }
#endif

std::expected<SpawnedChild, int> start_child(const std::filesystem::path& program, char** argv,
                                             char** envp, const ChildSetup& setup) {
  // The exec's failure comes back through a pipe that the exec closes; its
  // end in the child is kept clear of the passed descriptor's place.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(errno);
  if (report[1] <= PASSED_FD) {
    const int moved = ::fcntl(report[1], F_DUPFD_CLOEXEC, PASSED_FD + 1);
    ::close(report[1]);
    if (moved < 0) {
      const int code = errno;
      ::close(report[0]);
      return std::unexpected(code);
    }
    report[1] = moved;
  }
  rlimit files{};
  const int limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                        ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                        : 1 << 16;
  ChildStart start{program.c_str(), argv, envp, &setup, {}, report[1], limit, false};
  // No handler of ours may run in the child before its exec.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  if (setup.default_signals) {
    sigemptyset(&start.mask);
  } else {
    start.mask = old;
  }
  std::expected<pid_t, int> child = std::unexpected(ENOSYS);
  if (CAN_CLONE_INTO_CGROUP && setup.cgroup >= 0) child = clone_into_cgroup(start);
  // Where clone3 cannot (an older kernel, a filter on system calls), a fork.
  if (!child) {
    const pid_t forked = ::fork();
    if (forked == 0) run_child(start);
    child = forked > 0 ? std::expected<pid_t, int>(forked) : std::unexpected(errno);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (!child) {
    ::close(report[0]);
    return std::unexpected(child.error());
  }
  SpawnedChild started{*child};
  for (;;) {
    int code = 0;
    ssize_t got;
    while ((got = ::read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
    }
    if (got == sizeof code && code == OUTSIDE_CGROUP) {
      // The system's reason follows.
      while ((got = ::read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
      }
      started.outside_cgroup = got == sizeof code ? code : EIO;
      continue;
    }
    ::close(report[0]);
    if (got == 0) return started;
    while (::waitpid(*child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(got == sizeof code ? code : EIO);
  }
}

}  // namespace

std::expected<SpawnedChild, int> spawn_child(const std::filesystem::path& program,
                                             const std::vector<std::string>& args,
                                             std::vector<std::string> environment,
                                             const ChildSetup& given) {
  std::vector<std::string> argv_texts{program.string()};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(environment);
  // The passed descriptor comes from above its place, so that putting it
  // there cannot overwrite another of the child's.
  ChildSetup setup = given;
  int lifted = -1;
  if (setup.passed >= 0 && setup.passed <= PASSED_FD) {
    lifted = ::fcntl(setup.passed, F_DUPFD_CLOEXEC, PASSED_FD + 1);
    if (lifted < 0) return std::unexpected(errno);
    setup.passed = lifted;
  }
  std::expected<SpawnedChild, int> started = std::unexpected(ENOSYS);
  // posix_spawn cannot start in a cgroup, nor close descriptors with an older C library.
  if (setup.cgroup >= 0 || !SPAWN_CLOSES_DESCRIPTORS) {
    started = start_child(program, argv.data(), envp.data(), setup);
  } else if (auto pid = posix_start(program, argv.data(), envp.data(), setup)) {
    started = SpawnedChild{*pid};
  } else {
    started = std::unexpected(pid.error());
  }
  if (lifted >= 0) ::close(lifted);
  return started;
}

}  // namespace orvane

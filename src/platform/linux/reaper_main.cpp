// orvane-reaper: one run's keeper where the program has no cgroup for it.
//
//   orvane-reaper PROGRAM [ARGUMENT...]   with descriptor 3 a connected socket
//
// Becomes the subreaper of what it starts, starts the program with its own
// standard streams, environment and folder (every signal at its default,
// none blocked) and reports on descriptor 3 one int: 0 once the program
// runs, the errno of its start, or minus the errno of its own set-up. Every
// process the program leaves behind comes to it and is reaped at once. When
// the program ends, or the socket's other end is closed or written to (as it
// is when its starter ends, however it ends), or a SIGTERM, SIGINT or SIGHUP
// comes, it ends every process left under it, reaps them and exits: with
// the program's exit code, or 128 and its signal.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/signal_sets.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int REPORT_FD = 3;
// How long the processes left under it may take to go once sent SIGKILL.
constexpr auto END_WAIT = std::chrono::seconds(5);
constexpr int USAGE_EXIT = 125;
constexpr int START_EXIT = 127;

void report(int value) {
  while (::write(REPORT_FD, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

// Our children as the kernel lists them, or, where it does not, as a walk
// through /proc finds them.
std::vector<pid_t> children() {
  std::vector<pid_t> pids;
  const std::string listed = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
  if (const int fd = ::open(listed.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    for (const char* at = text.c_str(); *at != '\0';) {
      char* end = nullptr;
      const long pid = std::strtol(at, &end, 10);
      if (end == at) break;
      if (pid > 0) pids.push_back(static_cast<pid_t>(pid));
      at = end;
    }
    return pids;
  }
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return pids;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string stat_path = std::string("/proc/") + entry->d_name + "/stat";
    const int fd = ::open(stat_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char line[1024];
    const ssize_t got = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (got <= 0) continue;
    line[got] = '\0';
    // The name in parentheses may hold anything: the last ")" ends it.
    const char* after = std::strrchr(line, ')');
    if (after == nullptr || after[1] == '\0' || after[2] == '\0') continue;
    if (std::strtol(after + 4, nullptr, 10) == self) pids.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return pids;
}

// Reaps every child that has ended; the program's status when it was among
// them.
void reap_ended(pid_t program, int& program_status, bool& program_ended) {
  for (;;) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid <= 0) {
      if (pid < 0 && errno == EINTR) continue;
      return;
    }
    if (pid == program) {
      program_status = status;
      program_ended = true;
    }
  }
}

// Ends every process under us: our children first; what they leave comes to
// us and is met in the next round, until none is left or the wait is over.
void end_all(pid_t program, int& program_status, bool& program_ended) {
  const Clock::time_point deadline = Clock::now() + END_WAIT;
  for (;;) {
    for (const pid_t pid : children()) ::kill(pid, SIGKILL);
    reap_ended(program, program_status, program_ended);
    errno = 0;
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) return;
    if (Clock::now() > deadline) return;
    ::usleep(1000);
  }
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128 + SIGKILL;
}

pid_t start_program(char** argv) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  const sigset_t all = orvane::every_signal();
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, REPORT_FD);
  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    errno = started;
    return -1;
  }
  return pid;
}

// Our own copies of the standard streams go, so that the run's outputs end
// with the last process of the program's that holds them.
void let_go_of_streams() {
  const int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_device < 0) return;
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null_device, fd);
  ::close(null_device);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || ::fcntl(REPORT_FD, F_GETFD) < 0) return USAGE_EXIT;
  ::fcntl(REPORT_FD, F_SETFD, FD_CLOEXEC);
  // The signals come through a descriptor, with the socket, into one wait.
  sigset_t watched;
  sigemptyset(&watched);
  for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, signal);
  ::sigprocmask(SIG_BLOCK, &watched, nullptr);
  const int signals = ::signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0 || ::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    report(-errno);
    return START_EXIT;
  }

  const pid_t program = start_program(argv + 1);
  if (program < 0) {
    report(errno);
    return START_EXIT;
  }
  report(0);
  let_go_of_streams();

  int program_status = 0;
  bool program_ended = false;
  bool asked_to_end = false;
  while (!program_ended && !asked_to_end) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {REPORT_FD, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) asked_to_end = true;
    signalfd_siginfo info{};
    while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo != SIGCHLD) asked_to_end = true;
    }
    reap_ended(program, program_status, program_ended);
  }
  end_all(program, program_status, program_ended);
  if (!program_ended) return 128 + SIGKILL;
  return exit_code_of(program_status);
}

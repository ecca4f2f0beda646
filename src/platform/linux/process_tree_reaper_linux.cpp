/*
 * Runs each child under a reaper process linked by a socket pair. start spawns the reaper with one
 * end passed to it, reads its one int report, and keeps the other end as the line that, once
 * closed, tells the reaper to end the run. If the socket, the spawn or the report fails, the
 * reaper is killed and reaped and the child is spawned directly as its group's leader. The id
 * returned is the reaper's whenever one runs, so the caller waits for the reaper, not the program.
 */
#include "platform/linux/process_tree_reaper_linux.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/system/log.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the reaper may take to start the child and say so.
constexpr auto REPORT_WAIT = 5s;

std::string errno_text(int code) { return std::system_category().message(code); }

// Ends the reaper's group and takes the reaper's exit.
void end_and_reap(pid_t reaper) {
  ::kill(-reaper, SIGKILL);
  // The reaper is reaped here because its id is never handed to a caller on these paths.
  while (::waitpid(reaper, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool exited_within(pid_t pid, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    // A failed waitid (such as ECHILD) also counts as exited, so the wait never outlasts a process
    // that cannot be waited for; WNOWAIT leaves the exit for the starter.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == pid) {
      return true;
    }
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
}

// What the reaper's one report said.
struct Report {
  enum class Kind { Running, ChildFailed, ReaperFailed } kind;
  int error = 0;       // ChildFailed: the errno of the child's start
  std::string reason;  // ReaperFailed
};

Report read_report(int socket) {
  pollfd entry{socket, POLLIN, 0};
  const Clock::time_point deadline = Clock::now() + REPORT_WAIT;
  for (;;) {
    // Rounded up, so a fraction of a millisecond left still waits 1 ms rather than 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the wait ran out; any other poll error also ends as ReaperFailed.
    if (ready <= 0) return {Report::Kind::ReaperFailed, 0, "it did not answer"};
    break;
  }
  int value = 0;
  ssize_t got;
  // If the reaper hangs up first, the read comes back short and is taken as the reaper having
  // ended.
  while ((got = ::recv(socket, &value, sizeof value, MSG_WAITALL)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof value))
    return {Report::Kind::ReaperFailed, 0, "it ended before it answered"};
  // The sign decides the kind: 0 is running, a positive value is the child's errno, and a report
  // of -N becomes the message of errno N.
  if (value == 0) return {Report::Kind::Running, 0, {}};
  if (value > 0) return {Report::Kind::ChildFailed, value, {}};
  return {Report::Kind::ReaperFailed, 0, errno_text(-value)};
}

void log_without_reaper(const std::string& reason) {
  write_log("process trees: the run's reaper could not start (" + reason +
            "): what leaves the child's process group is not ended with the run");
}

}  // namespace

ReaperTree::ReaperTree(std::filesystem::path reaper) : reaper_(std::move(reaper)) {
  static std::once_flag noted;
  // Logged once per program, however many trees are made.
  std::call_once(noted, [] {
    write_log("process trees: without a cgroup (a reaper process keeps each run's processes)");
  });
}

ReaperTree::~ReaperTree() = default;

std::expected<pid_t, int> ReaperTree::start(const std::filesystem::path& program,
                                            const std::vector<std::string>& args,
                                            std::vector<std::string> environment,
                                            ChildSetup setup) {
  // Neither way uses a cgroup; the group led by the started process is what end_and_reap and end
  // kill.
  setup.leads = ChildLeads::Group;
  setup.cgroup = -1;
  int ends[2];
  std::string reason;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    reason = errno_text(errno);
  } else {
    ChildSetup with_socket = setup;
    // Only the reaper gets this end; the program's copy is closed right after the spawn, so a dead
    // reaper reads as a hang-up.
    with_socket.passed = ends[1];
    // The reaper takes the program as its first argument, then the run's arguments.
    std::vector<std::string> reaper_args{program.string()};
    reaper_args.insert(reaper_args.end(), args.begin(), args.end());
    const auto reaper = spawn_child(reaper_, reaper_args, environment, with_socket);
    ::close(ends[1]);
    if (!reaper) {
      reason = reaper_.string() + ": " + errno_text(reaper.error());
    } else {
      const Report report = read_report(ends[0]);
      switch (report.kind) {
        case Report::Kind::Running:
          // The reaper's id stands for the run; its exit code carries the program's.
          child_ = reaper->pid;
          socket_.reset(ends[0]);
          return child_;
        case Report::Kind::ChildFailed:
          ::close(ends[0]);
          // The program never started, so the reaper is ended and its errno returned with no
          // direct retry.
          end_and_reap(reaper->pid);
          return std::unexpected(report.error);
        case Report::Kind::ReaperFailed:
          reason = report.reason;
          end_and_reap(reaper->pid);
          break;
      }
    }
    ::close(ends[0]);
  }
  // Every failure except a failed child start ends up here, and the child then starts with no
  // reaper.
  log_without_reaper(reason);
  const auto started = spawn_child(program, args, std::move(environment), setup);
  if (!started) return std::unexpected(started.error());
  child_ = started->pid;
  return child_;
}

void ReaperTree::end() {
  if (child_ <= 0) return;
  if (socket_.valid()) {
    // Closing our end asks the reaper to end the run; it exits once nothing
    // of the run is left.
    socket_.reset();
    // The reaper gets END_WAIT to end the run; the group kill below follows either way.
    if (!exited_within(child_, END_WAIT))
      write_log("process trees: a run's reaper did not end its processes in time");
  }
  // The child is unreaped, so its group's id is still its own.
  ::kill(-child_, SIGKILL);
}

}  // namespace orvane

/*
 * Reads processes from /proc and keeps one list of orphan ids, shared by every tree and guarded by
 * one lock. watch_orphans adds ids, reap_ended_orphans reaps each ended one by its own id, and
 * reap_until_gone repeats that until the given ids are off the list. reap_left_zombies finds the
 * program's unreaped ended children that belong to a finished tree and hands them to the same
 * list. Until become_subreaper has succeeded, nothing is added to the list.
 */
#include "platform/linux/process_tree_orphans_linux.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/system/process_stat.h"
#include "core/system/small_file.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::optional<ProcessEntry> read_entry(pid_t pid) {
  // A process that went between the /proc listing and this read gives no text and is skipped.
  const auto text = read_small_file("/proc/" + std::to_string(pid) + "/stat", MAX_PROC_FILE_BYTES);
  if (!text) return std::nullopt;
  // A zombie still shows every field.
  const auto stat = parse_process_stat(*text);
  if (!stat) return std::nullopt;
  // States Z and X count as not running, yet the entry keeps its parent, group and start, which
  // the zombie checks need.
  return ProcessEntry{pid,
                      static_cast<pid_t>(stat->parent),
                      static_cast<pid_t>(stat->group),
                      static_cast<pid_t>(stat->session),
                      stat->start_ticks,
                      stat->state != 'Z' && stat->state != 'X'};
}

// Whether the program has a child that has ended and is not yet reaped:
// one system call, where a look through /proc takes many.
bool any_ended_child() {
  siginfo_t info{};
  // WNOWAIT leaves the child unreaped for its own waiter, and with WNOHANG si_pid stays 0 when
  // nothing has ended, which is why info starts zeroed.
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

std::atomic<unsigned> next_tree{0};

// Whether the program is the subreaper of its children's orphans.
std::atomic<bool> subreaper{false};

std::mutex orphans_lock;
std::vector<pid_t> orphans;

}  // namespace

std::optional<pid_t> to_pid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // Rejects trailing text and non-positive values, so "12a", "0" and names like "self" are not
  // ids.
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

std::vector<ProcessEntry> all_processes() {
  std::vector<ProcessEntry> entries;
  std::error_code error;
  // A /proc that cannot be opened gives an empty list instead of an exception.
  for (const auto& item : fs::directory_iterator("/proc", error)) {
    const auto pid = to_pid(item.path().filename().string());
    if (!pid) continue;
    if (auto entry = read_entry(*pid)) entries.push_back(*entry);
  }
  return entries;
}

// Pre-increment makes the first number 1.
unsigned next_tree_number() { return ++next_tree; }

void become_subreaper() {
  static std::once_flag once;
  // Runs once per program; a refused prctl leaves subreaper false for good, and every later watch
  // is then a no-op.
  std::call_once(once, [] { subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; });
}

void watch_orphans(const std::vector<pid_t>& pids, pid_t child) {
  if (!subreaper) return;
  std::lock_guard guard(orphans_lock);
  for (const pid_t pid : pids) {
    // The child is left out because its starter reaps it; duplicates are skipped so each id is
    // watched once.
    if (pid != child && std::ranges::find(orphans, pid) == orphans.end()) orphans.push_back(pid);
  }
}

void reap_ended_orphans() {
  std::lock_guard guard(orphans_lock);
  std::erase_if(orphans, [](pid_t pid) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means the id is no child of the program any more (its parent reaped it), so it is
    // dropped without a reap.
    return reaped == pid || (reaped < 0 && errno == ECHILD);
  });
}

void reap_until_gone(const std::vector<pid_t>& pids, Clock::time_point deadline) {
  for (;;) {
    reap_ended_orphans();
    {
      std::lock_guard guard(orphans_lock);
      // Done once none of the given ids is on the list; ids that were never watched count as gone
      // at once.
      if (std::ranges::none_of(
              pids, [](pid_t pid) { return std::ranges::find(orphans, pid) != orphans.end(); })) {
        return;
      }
    }
    if (Clock::now() > deadline) return;
    // Polls every millisecond; the deadline is checked after a reap, so one last pass always runs.
    std::this_thread::sleep_for(1ms);
  }
}

void reap_left_zombies(pid_t child, const LeftByTree& left_by_tree) {
  // The single waitid check skips the whole /proc walk when no child has ended.
  if (child <= 0 || !subreaper || !any_ended_child()) return;
  ProcessTable now;
  for (const ProcessEntry& entry : all_processes()) now.emplace(entry.pid, entry);
  const pid_t self = ::getpid();
  std::vector<pid_t> left;
  for (const auto& [pid, entry] : now) {
    if (entry.parent != self || entry.running) continue;
    // E.g. with child 500 already reaped, a zombie in group 500 counts here only if no process 500
    // is listed now.
    if ((entry.group == child && !now.contains(child)) || left_by_tree(entry, now)) {
      left.push_back(pid);
    }
  }
  watch_orphans(left, child);
  reap_ended_orphans();
}

}  // namespace orvane

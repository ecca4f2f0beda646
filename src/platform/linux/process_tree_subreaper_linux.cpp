#include "platform/linux/process_tree_subreaper_linux.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "core/system/log.h"
#include "core/system/small_file.h"
#include "platform/linux/process_tree_orphans_linux.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The environment variable that marks a run's processes.
constexpr std::string_view MARK_NAME = "ORVANE_PROCESS_TREE";

bool carries_mark(pid_t pid, std::string_view mark) {
  const std::string environment =
      read_small_file("/proc/" + std::to_string(pid) + "/environ", MAX_PROC_FILE_BYTES)
          .value_or("");
  for (std::size_t at = 0; at < environment.size();) {
    const std::size_t end = std::min(environment.find('\0', at), environment.size());
    if (std::string_view(environment).substr(at, end - at) == mark) return true;
    at = end + 1;
  }
  return false;
}

// The processes of the tree: what descends from the child, and what descends
// from the program and carries the mark (an orphan that came to the program).
// The mark can be read only while a process runs: those that carry it are
// noted in `seen`, for when they have ended.
std::vector<ProcessEntry> tree_members(pid_t child, std::string_view mark,
                                       std::map<pid_t, unsigned long long>& seen) {
  const std::vector<ProcessEntry> entries = all_processes();
  std::map<pid_t, pid_t> parents;
  for (const ProcessEntry& entry : entries) parents[entry.pid] = entry.parent;
  const pid_t self = ::getpid();
  // The nearest of the child and the program on the way up, 0 for neither.
  const auto ancestor = [&](pid_t pid) -> pid_t {
    for (int depth = 0; depth < 4096 && pid > 1; ++depth) {
      if (pid == child || pid == self) return pid;
      const auto found = parents.find(pid);
      if (found == parents.end()) return 0;
      pid = found->second;
    }
    return 0;
  };
  std::vector<ProcessEntry> members;
  for (const ProcessEntry& entry : entries) {
    const pid_t up = ancestor(entry.pid);
    if (up == child || (up == self && entry.pid != self && carries_mark(entry.pid, mark))) {
      members.push_back(entry);
      if (entry.running && entry.pid != child) seen[entry.pid] = entry.start;
    }
  }
  return members;
}

std::vector<pid_t> ids(const std::vector<ProcessEntry>& entries) {
  std::vector<pid_t> pids;
  for (const ProcessEntry& entry : entries) pids.push_back(entry.pid);
  return pids;
}

// An ended process that came to the program: whether it, or the leader of
// its group or its session while that one is still there, was seen as a
// member.
bool seen_in_tree(const ProcessEntry& zombie, const ProcessTable& now,
                  const std::map<pid_t, unsigned long long>& seen) {
  const auto same = [&](pid_t pid, unsigned long long start) {
    const auto noted = seen.find(pid);
    return noted != seen.end() && noted->second == start;
  };
  if (same(zombie.pid, zombie.start)) return true;
  for (const pid_t leader : {zombie.group, zombie.session}) {
    const auto found = now.find(leader);
    if (found != now.end() && same(leader, found->second.start)) return true;
  }
  return false;
}

}  // namespace

SubreaperTree::SubreaperTree() {
  become_subreaper();
  mark_ = std::string(MARK_NAME) + "=" + std::to_string(::getpid()) + "." +
          std::to_string(next_tree_number());
  static std::once_flag noted;
  std::call_once(noted, [] {
    write_log(
        "process trees: without a cgroup (the program adopts the runs' orphans, and their "
        "processes carry a mark)");
  });
}

SubreaperTree::~SubreaperTree() {
  reap_left_zombies(child_, [this](const ProcessEntry& zombie, const ProcessTable& now) {
    return seen_in_tree(zombie, now, seen_);
  });
}

void SubreaperTree::end() {
  if (child_ <= 0) return;
  const Clock::time_point deadline = Clock::now() + END_WAIT;
  // Each round ends what the last one found, until a round finds nothing
  // running: what was started in the meantime is met in the next.
  std::vector<pid_t> ended;
  for (;;) {
    const std::vector<ProcessEntry> members = tree_members(child_, mark_, seen_);
    bool any_running = false;
    for (const ProcessEntry& member : members) {
      if (std::ranges::find(ended, member.pid) == ended.end()) ended.push_back(member.pid);
      if (!member.running) continue;
      any_running = true;
      ::kill(member.pid, SIGKILL);
    }
    if (!any_running || Clock::now() > deadline) break;
    std::this_thread::sleep_for(1ms);
  }
  // Those whose parents died with them came to the program; the child
  // itself is its starter's to reap.
  watch_orphans(ended, child_);
  reap_until_gone(ended, deadline);
}

void SubreaperTree::release() {
  if (child_ <= 0) return;
  watch_orphans(ids(tree_members(child_, mark_, seen_)), child_);
  reap_ended_orphans();
}

}  // namespace orvane

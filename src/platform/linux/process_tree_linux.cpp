#include "platform/linux/process_tree_linux.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/system/log.h"
#include "core/system/process_stat.h"
#include "core/system/small_file.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long processes that were sent SIGKILL may take to go.
constexpr auto END_WAIT = 5s;
// The environment variable that marks a run's processes without a cgroup.
constexpr std::string_view MARK_NAME = "ORVANE_PROCESS_TREE";

// No file read here is ever that long; a longer one counts as unreadable.
constexpr std::uintmax_t MAX_FILE_BYTES = 1 << 20;

bool write_text(const fs::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

std::optional<pid_t> to_pid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

std::vector<pid_t> read_pids(const fs::path& procs) {
  std::vector<pid_t> pids;
  std::istringstream lines(read_small_file(procs, MAX_FILE_BYTES).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (auto pid = to_pid(line)) pids.push_back(*pid);
  }
  return pids;
}

// ---- cgroup v2 ----

// Where the cgroup v2 hierarchy is mounted, and the part of it the mount shows.
struct Hierarchy {
  fs::path mount_point;
  std::string root;
};

std::optional<Hierarchy> cgroup2_mount() {
  std::istringstream lines(read_small_file("/proc/self/mountinfo", MAX_FILE_BYTES).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    // id parent dev root mount-point options [optional...] - type source options
    const std::size_t separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream tail(line.substr(separator + 3));
    std::string type;
    tail >> type;
    if (type != "cgroup2") continue;
    std::istringstream head(line.substr(0, separator));
    std::string id, parent, dev, root, mount_point;
    head >> id >> parent >> dev >> root >> mount_point;
    // Escaped blanks and the like are not worth undoing: such a mount is passed over.
    if (mount_point.find('\\') != std::string::npos) continue;
    return Hierarchy{mount_point, root};
  }
  return std::nullopt;
}

// The program's own cgroup v2 folder.
std::optional<fs::path> own_cgroup() {
  const auto mount = cgroup2_mount();
  if (!mount) return std::nullopt;
  std::istringstream lines(read_small_file("/proc/self/cgroup", MAX_FILE_BYTES).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("0::/")) continue;
    std::string path = line.substr(3);
    if (mount->root != "/") {
      if (!path.starts_with(mount->root)) return std::nullopt;
      path = path.substr(mount->root.size());
    }
    const fs::path folder = mount->mount_point / fs::path(path).relative_path();
    if (::access((folder / "cgroup.procs").c_str(), W_OK) != 0) return std::nullopt;
    return folder;
  }
  return std::nullopt;
}

std::atomic<unsigned> next_tree{0};

std::string tree_name() {
  return "orvane-run-" + std::to_string(::getpid()) + "-" + std::to_string(++next_tree);
}

bool populated(const fs::path& leaf) {
  const std::string events = read_small_file(leaf / "cgroup.events", MAX_FILE_BYTES).value_or("");
  return events.find("populated 0") == std::string::npos;
}

void wait_until_empty(const fs::path& leaf) {
  const Clock::time_point deadline = Clock::now() + END_WAIT;
  while (populated(leaf) && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
}

// The kernel ends the whole leaf at once where it can; else the leaf is
// frozen, so that nothing in it can start more, and each member is ended.
void end_cgroup(const fs::path& leaf) {
  if (!write_text(leaf / "cgroup.kill", "1")) {
    write_text(leaf / "cgroup.freeze", "1");
    const Clock::time_point deadline = Clock::now() + END_WAIT;
    for (;;) {
      const std::vector<pid_t> members = read_pids(leaf / "cgroup.procs");
      if (members.empty() || Clock::now() > deadline) break;
      for (const pid_t pid : members) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(1ms);
    }
  }
  wait_until_empty(leaf);
}

// What is left in the leaf moves to the program's own cgroup.
void empty_into_parent(const fs::path& leaf) {
  const fs::path parent_procs = leaf.parent_path() / "cgroup.procs";
  for (int round = 0; round < 100; ++round) {
    const std::vector<pid_t> members = read_pids(leaf / "cgroup.procs");
    if (members.empty()) return;
    for (const pid_t pid : members) write_text(parent_procs, std::to_string(pid));
  }
}

void remove_leaf(const fs::path& leaf) {
  // A member that has just exited may keep the leaf busy for a moment.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (::rmdir(leaf.c_str()) == 0 || errno == ENOENT) return;
    if (errno != EBUSY) return;
    std::this_thread::sleep_for(2ms);
  }
}

// ---- without a cgroup ----

struct ProcessEntry {
  pid_t pid;
  pid_t parent;
  pid_t group;
  pid_t session;
  // Clock ticks from the boot: with the id, names one process for good.
  unsigned long long start;
  bool running;  // neither a zombie nor dead
};

std::optional<ProcessEntry> read_entry(pid_t pid) {
  const auto text = read_small_file("/proc/" + std::to_string(pid) + "/stat", MAX_FILE_BYTES);
  if (!text) return std::nullopt;
  // A zombie still shows every field.
  const auto stat = parse_process_stat(*text);
  if (!stat) return std::nullopt;
  return ProcessEntry{pid,
                      static_cast<pid_t>(stat->parent),
                      static_cast<pid_t>(stat->group),
                      static_cast<pid_t>(stat->session),
                      stat->start_ticks,
                      stat->state != 'Z' && stat->state != 'X'};
}

std::vector<ProcessEntry> all_processes() {
  std::vector<ProcessEntry> entries;
  std::error_code error;
  for (const auto& item : fs::directory_iterator("/proc", error)) {
    const auto pid = to_pid(item.path().filename().string());
    if (!pid) continue;
    if (auto entry = read_entry(*pid)) entries.push_back(*entry);
  }
  return entries;
}

bool carries_mark(pid_t pid, std::string_view mark) {
  const std::string environment =
      read_small_file("/proc/" + std::to_string(pid) + "/environ", MAX_FILE_BYTES).value_or("");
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

// Whether the program has a child that has ended and is not yet reaped:
// one system call, where a look through /proc takes many.
bool any_ended_child() {
  siginfo_t info{};
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Whether the process is in the cgroup of that name (a zombie still shows it).
bool in_cgroup_named(pid_t pid, std::string_view name) {
  std::istringstream lines(
      read_small_file("/proc/" + std::to_string(pid) + "/cgroup", MAX_FILE_BYTES).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("0::")) return line.ends_with("/" + std::string(name));
  }
  return false;
}

// Whether the program is the subreaper of its children's orphans.
std::atomic<bool> subreaper{false};

void become_subreaper() {
  static std::once_flag once;
  std::call_once(once, [] { subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; });
}

// Processes of the program's trees that may come to it as orphans: each is
// reaped by its id once it has ended and is the program's child, and dropped
// once it is no child of the program (its parent reaped it). Nothing else is
// ever reaped here, so the program's other children keep their own waits.
std::mutex orphans_lock;
std::vector<pid_t> orphans;

void watch_orphans(const std::vector<pid_t>& pids, pid_t child) {
  if (!subreaper) return;
  std::lock_guard guard(orphans_lock);
  for (const pid_t pid : pids) {
    if (pid != child && std::ranges::find(orphans, pid) == orphans.end()) orphans.push_back(pid);
  }
}

void reap_ended_orphans() {
  std::lock_guard guard(orphans_lock);
  std::erase_if(orphans, [](pid_t pid) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    return reaped == pid || (reaped < 0 && errno == ECHILD);
  });
}

// Reaps the ended processes as they go, until none of them is left or the
// deadline passes.
void reap_until_gone(const std::vector<pid_t>& pids, Clock::time_point deadline) {
  for (;;) {
    reap_ended_orphans();
    {
      std::lock_guard guard(orphans_lock);
      if (std::ranges::none_of(
              pids, [](pid_t pid) { return std::ranges::find(orphans, pid) != orphans.end(); })) {
        return;
      }
    }
    if (Clock::now() > deadline) return;
    std::this_thread::sleep_for(1ms);
  }
}

std::vector<pid_t> ids(const std::vector<ProcessEntry>& entries) {
  std::vector<pid_t> pids;
  for (const ProcessEntry& entry : entries) pids.push_back(entry.pid);
  return pids;
}

// An ended process that came to the program: whether it was of the tree of
// `child` (in the leaf of that name, or seen as a member without a cgroup).
// The child has been reaped by now, so its id may name another process: its
// group counts only while no process has that id.
bool left_by_tree(const ProcessEntry& zombie, const std::map<pid_t, ProcessEntry>& now, pid_t child,
                  std::string_view leaf_name, const std::map<pid_t, unsigned long long>& seen) {
  if (zombie.group == child && !now.contains(child)) return true;
  if (!leaf_name.empty()) return in_cgroup_named(zombie.pid, leaf_name);
  const auto same = [&](pid_t pid, unsigned long long start) {
    const auto noted = seen.find(pid);
    return noted != seen.end() && noted->second == start;
  };
  if (same(zombie.pid, zombie.start)) return true;
  // In the group or the session of a member that is still there.
  for (const pid_t leader : {zombie.group, zombie.session}) {
    const auto found = now.find(leader);
    if (found != now.end() && same(leader, found->second.start)) return true;
  }
  return false;
}

// Which way the program keeps its runs' processes together, said once for
// each way it takes.
void note_method(bool with_cgroup, const fs::path& where) {
  static std::once_flag cgroup_noted, subreaper_noted;
  if (with_cgroup) {
    std::call_once(cgroup_noted, [&] {
      write_log("process trees: a cgroup leaf for each run, under " + where.string());
    });
  } else {
    std::call_once(subreaper_noted, [] {
      write_log(
          "process trees: without a cgroup (the program adopts the runs' orphans, and their "
          "processes carry a mark)");
    });
  }
}

}  // namespace

bool process_trees_have_cgroups() {
  const auto parent = own_cgroup();
  if (!parent) return false;
  const fs::path probe = *parent / tree_name();
  if (::mkdir(probe.c_str(), 0755) != 0) return false;
  ::rmdir(probe.c_str());
  return true;
}

ProcessTree::ProcessTree(TreeMethod method) {
  if (method == TreeMethod::Automatic) {
    if (const auto parent = own_cgroup()) {
      const fs::path leaf = *parent / tree_name();
      if (::mkdir(leaf.c_str(), 0755) == 0) {
        leaf_fd_ = ::open(leaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (leaf_fd_ >= 0) {
          leaf_ = leaf;
          note_method(true, *parent);
          return;
        }
        ::rmdir(leaf.c_str());
      }
    }
  }
  become_subreaper();
  mark_ =
      std::string(MARK_NAME) + "=" + std::to_string(::getpid()) + "." + std::to_string(++next_tree);
  note_method(false, {});
}

ProcessTree::~ProcessTree() {
  reap_left_zombies();
  if (leaf_fd_ < 0) return;
  ::close(leaf_fd_);
  remove_leaf(leaf_);
}

void ProcessTree::reap_left_zombies() {
  if (child_ <= 0 || !subreaper || !any_ended_child()) return;
  std::map<pid_t, ProcessEntry> now;
  for (const ProcessEntry& entry : all_processes()) now.emplace(entry.pid, entry);
  const std::string leaf_name = leaf_fd_ >= 0 ? leaf_.filename().string() : std::string();
  const pid_t self = ::getpid();
  std::vector<pid_t> left;
  for (const auto& [pid, entry] : now) {
    if (entry.parent == self && !entry.running &&
        left_by_tree(entry, now, child_, leaf_name, seen_)) {
      left.push_back(pid);
    }
  }
  watch_orphans(left, child_);
  reap_ended_orphans();
}

void ProcessTree::started(pid_t child) { child_ = child; }

void ProcessTree::end() {
  if (child_ <= 0) return;
  const Clock::time_point deadline = Clock::now() + END_WAIT;
  if (leaf_fd_ >= 0) {
    // What dies in the leaf comes to the program when it is the subreaper.
    const std::vector<pid_t> members = read_pids(leaf_ / "cgroup.procs");
    watch_orphans(members, child_);
    end_cgroup(leaf_);
    reap_until_gone(members, deadline);
    return;
  }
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

void ProcessTree::release() {
  if (child_ <= 0) return;
  if (leaf_fd_ >= 0) {
    watch_orphans(read_pids(leaf_ / "cgroup.procs"), child_);
    empty_into_parent(leaf_);
  } else {
    watch_orphans(ids(tree_members(child_, mark_, seen_)), child_);
  }
  reap_ended_orphans();
}

}  // namespace orvane

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace orvane {

// What both kinds of process tree share: the processes as /proc shows them,
// and the orphans of the runs, which come to the program once it is their
// subreaper (as it is after any tree without a cgroup).

// No file read here is ever that long; a longer one counts as unreadable.
inline constexpr std::uintmax_t MAX_PROC_FILE_BYTES = 1 << 20;
// How long processes that were sent SIGKILL may take to go.
inline constexpr std::chrono::seconds END_WAIT{5};

std::optional<pid_t> to_pid(std::string_view text);

struct ProcessEntry {
  pid_t pid;
  pid_t parent;
  pid_t group;
  pid_t session;
  // Clock ticks from the boot: with the id, names one process for good.
  unsigned long long start;
  bool running;  // neither a zombie nor dead
};
using ProcessTable = std::map<pid_t, ProcessEntry>;

std::vector<ProcessEntry> all_processes();

// A number for each tree the program makes, for its leaf's or its mark's name.
unsigned next_tree_number();

// From the first call on, the program is the subreaper of its children's
// orphans (where the system lets it).
void become_subreaper();

// Processes of the program's trees that may come to it as orphans: each is
// reaped by its id once it has ended and is the program's child, and dropped
// once it is no child of the program (its parent reaped it). Nothing else is
// ever reaped here, so the program's other children keep their own waits.
// Nothing is watched while the program is no subreaper.
void watch_orphans(const std::vector<pid_t>& pids, pid_t child);
void reap_ended_orphans();

// Reaps the ended processes as they go, until none of them is left or the
// deadline passes.
void reap_until_gone(const std::vector<pid_t>& pids,
                     std::chrono::steady_clock::time_point deadline);

// Whether an ended process that came to the program was of the tree; `now`
// is every process there is.
using LeftByTree = std::function<bool(const ProcessEntry& zombie, const ProcessTable& now)>;

// Reaps what of the tree of `child` ended as an orphan of the program and is
// not yet reaped; the child itself is reaped by now, so its id may name
// another process: its group counts only while no process has that id, and
// else `left_by_tree` decides.
void reap_left_zombies(pid_t child, const LeftByTree& left_by_tree);

}  // namespace orvane

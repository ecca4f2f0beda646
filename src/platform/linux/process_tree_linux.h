#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/linux/spawn.h"

namespace orvane {

// How a run's processes are kept together. Automatic takes a cgroup of its
// own where one can be made, else a reaper process; Reaper goes without a
// cgroup at once, as where the system offers none (tests take it to reach
// that way on any machine).
enum class TreeMethod { Automatic, Reaper };

// A runner's way with its runs' processes: the method, and the reaper
// program (orvane-reaper) for runs without a cgroup.
struct TreeSettings {
  std::filesystem::path reaper;
  TreeMethod method = TreeMethod::Automatic;
};

// How long the processes of a tree that were told to end may take to go.
inline constexpr std::chrono::seconds END_WAIT{5};

// Every process that one child started, however far it went from the child
// (a new session, a parent that exited), so that all of it can be ended: a
// cgroup leaf (process_tree_cgroup_linux.h) or, without one, a reaper process
// that starts the child and adopts all it leaves (process_tree_reaper_linux.h).
// The program itself adopts no orphan: it reaps the one process it started
// for the run and nothing else.
//
// One run's thread uses it; runs on other threads have trees of their own.
class ProcessTree {
 public:
  ProcessTree() = default;
  ProcessTree(const ProcessTree&) = delete;
  ProcessTree& operator=(const ProcessTree&) = delete;
  virtual ~ProcessTree() = default;

  // Starts the program in the tree, leading a process group of its own: the
  // id of the one process its starter waits for and reaps, or the errno of
  // the program's start. That process stays unreaped until end() has
  // returned, so that its id (and its group's) names nobody else.
  virtual std::expected<pid_t, int> start(const std::filesystem::path& program,
                                          const std::vector<std::string>& args,
                                          std::vector<std::string> environment,
                                          ChildSetup setup) = 0;

  // Ends every process of the tree that still runs and returns once none
  // does, or after END_WAIT of processes that will not end. Called at a
  // failure, and once the started process has exited: what it left behind
  // goes with it.
  virtual void end() = 0;
};

// A tree of the method's kind: with Automatic, a cgroup leaf where one can
// be made, else the reaper's.
std::unique_ptr<ProcessTree> make_process_tree(const TreeSettings& settings);

// Whether the program can make cgroup leaves for its children here.
bool process_trees_have_cgroups();

// The reaper program beside the program, or else in its library folder.
std::filesystem::path find_reaper(const std::vector<std::filesystem::path>& folders);

}  // namespace orvane

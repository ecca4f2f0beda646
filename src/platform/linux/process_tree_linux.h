#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <sys/types.h>

namespace orvane {

// How a run's processes are kept together. Automatic takes a cgroup of its
// own where one can be made; Subreaper goes without one at once, as where the
// system offers none (tests take it to reach that way on any machine).
enum class TreeMethod { Automatic, Subreaper };

// Every process that one child started, however far it went from the child
// (a new session, a parent that exited), so that all of it can be ended.
//
// With a cgroup: a leaf under the program's own cgroup v2, which the child
// starts in; the kernel keeps each descendant in it. Without one: the
// program is the subreaper of what its children leave behind, the child and
// all it starts carry a mark in their environment, and the tree is what
// leads back to the child, or carries the mark, among the program's own
// descendants. An orphan that has already ended shows no mark and no longer
// counts in a leaf: it is known by the child's process group, its leaf, or
// having been seen as a member. Either way nothing outside the tree is
// signalled or reaped; the tree's own zombies are reaped when it goes.
//
// One run's thread uses it; runs on other threads have trees of their own.
class ProcessTree {
 public:
  explicit ProcessTree(TreeMethod method = TreeMethod::Automatic);
  ProcessTree(const ProcessTree&) = delete;
  ProcessTree& operator=(const ProcessTree&) = delete;
  ~ProcessTree();

  // Whether this tree is a cgroup.
  bool in_cgroup() const { return leaf_fd_ >= 0; }
  // The leaf's folder, open, for the child to start in (spawn_child's
  // cgroup); -1 without a cgroup.
  int leaf_fd() const { return leaf_fd_; }
  // "NAME=VALUE" for the child's environment without a cgroup; else empty.
  const std::string& mark() const { return mark_; }

  // The child has started (in the leaf, with a cgroup). `child` stays
  // unreaped until end() or release() has returned, so that its id (and its
  // process group's) names nobody else.
  void started(pid_t child);

  // Ends every process of the tree, the child included, and reaps those
  // that came to the program as orphans; the child itself is left to its
  // starter to reap. Returns once nothing of the tree runs, or after a few
  // seconds of processes that will not end.
  void end();

  // The run ended well: what the child left running goes on, outside the
  // tree.
  void release();

 private:
  // What of the tree ended as an orphan of the program and is not yet
  // reaped; the child itself is reaped by now.
  void reap_left_zombies();

  std::filesystem::path leaf_;
  int leaf_fd_ = -1;
  std::string mark_;
  pid_t child_ = -1;
  // Without a cgroup: the members seen running, with their start times.
  std::map<pid_t, unsigned long long> seen_;
};

// Whether the program can make cgroup leaves for its children here.
bool process_trees_have_cgroups();

}  // namespace orvane

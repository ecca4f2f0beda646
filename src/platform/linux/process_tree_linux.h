#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace orvane {

// How a run's processes are kept together. Automatic takes a cgroup of its
// own where one can be made; Subreaper goes without one at once, as where the
// system offers none (tests take it to reach that way on any machine).
enum class TreeMethod { Automatic, Subreaper };

// Every process that one child started, however far it went from the child
// (a new session, a parent that exited), so that all of it can be ended:
// a cgroup leaf (process_tree_cgroup_linux.h) or, without one, marks and a
// scan of the program's descendants (process_tree_subreaper_linux.h). Either
// way nothing outside the tree is signalled or reaped; the tree's own zombies
// are reaped when it goes.
//
// One run's thread uses it; runs on other threads have trees of their own.
class ProcessTree {
 public:
  ProcessTree() = default;
  ProcessTree(const ProcessTree&) = delete;
  ProcessTree& operator=(const ProcessTree&) = delete;
  virtual ~ProcessTree() = default;

  // The leaf's folder, open, for the child to start in (spawn_child's
  // cgroup); -1 without a cgroup.
  virtual int leaf_fd() const = 0;
  // "NAME=VALUE" for the child's environment without a cgroup; else empty.
  virtual std::string mark() const = 0;

  // The child has started (in the leaf, with a cgroup). `child` stays
  // unreaped until end() or release() has returned, so that its id (and its
  // process group's) names nobody else.
  virtual void started(pid_t child) = 0;

  // Ends every process of the tree, the child included, and reaps those
  // that came to the program as orphans; the child itself is left to its
  // starter to reap. Returns once nothing of the tree runs, or after a few
  // seconds of processes that will not end.
  virtual void end() = 0;

  // The run ended well: what the child left running goes on, outside the
  // tree.
  virtual void release() = 0;
};

// A tree of the method's kind: with Automatic, a cgroup leaf where one can
// be made, else the tree without one.
std::unique_ptr<ProcessTree> make_process_tree(TreeMethod method = TreeMethod::Automatic);

// Whether the program can make cgroup leaves for its children here.
bool process_trees_have_cgroups();

}  // namespace orvane

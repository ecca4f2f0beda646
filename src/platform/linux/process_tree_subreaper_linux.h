#pragma once

#include <map>
#include <string>

#include "platform/linux/process_tree_linux.h"

namespace orvane {

// A run's processes without a cgroup: the program is the subreaper of what
// its children leave behind, the child and all it starts carry a mark in
// their environment, and the tree is what leads back to the child, or
// carries the mark, among the program's own descendants. An orphan that has
// already ended shows no mark: it is known by the child's process group or
// having been seen as a member.
class SubreaperTree final : public ProcessTree {
 public:
  SubreaperTree();
  ~SubreaperTree() override;

  int leaf_fd() const override { return -1; }
  std::string mark() const override { return mark_; }
  void started(pid_t child) override { child_ = child; }
  void end() override;
  void release() override;

 private:
  std::string mark_;
  pid_t child_ = -1;
  // The members seen running, with their start times.
  std::map<pid_t, unsigned long long> seen_;
};

}  // namespace orvane

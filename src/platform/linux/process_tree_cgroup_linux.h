#pragma once

#include <filesystem>
#include <memory>

#include "platform/linux/process_tree_linux.h"

namespace orvane {

// A run's processes in a leaf under the program's own cgroup v2, which the
// child starts in; the kernel keeps each descendant in it. An orphan that has
// already ended no longer counts in the leaf: it is known by the child's
// process group or the leaf its zombie still names.
class CgroupTree final : public ProcessTree {
 public:
  // A new leaf, or null where the program can make none.
  static std::unique_ptr<CgroupTree> make();
  ~CgroupTree() override;

  int leaf_fd() const override { return leaf_fd_; }
  std::string mark() const override { return {}; }
  void started(pid_t child) override { child_ = child; }
  void end() override;
  void release() override;

 private:
  CgroupTree(std::filesystem::path leaf, int leaf_fd) : leaf_(std::move(leaf)), leaf_fd_(leaf_fd) {}

  std::filesystem::path leaf_;
  int leaf_fd_;
  pid_t child_ = -1;
};

}  // namespace orvane

#pragma once

#include <filesystem>
#include <memory>

#include "platform/linux/process_tree_linux.h"

namespace orvane {

// A run's processes in a leaf under the program's own cgroup v2, which the
// child starts in; the kernel keeps each descendant in it, and ends them all
// at once. A child the system would not let into the leaf runs in the
// program's cgroup, with one log line, and is ended by its process group.
class CgroupTree final : public ProcessTree {
 public:
  // A new leaf, or null where the program can make none.
  static std::unique_ptr<CgroupTree> make();
  ~CgroupTree() override;

  std::expected<pid_t, int> start(const std::filesystem::path& program,
                                  const std::vector<std::string>& args,
                                  std::vector<std::string> environment, ChildSetup setup) override;
  void end() override;

 private:
  CgroupTree(std::filesystem::path leaf, int leaf_fd) : leaf_(std::move(leaf)), leaf_fd_(leaf_fd) {}

  std::filesystem::path leaf_;
  int leaf_fd_;
  pid_t child_ = -1;
  bool outside_ = false;
};

}  // namespace orvane

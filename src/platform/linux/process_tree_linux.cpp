#include "platform/linux/process_tree_linux.h"

#include "platform/linux/process_tree_cgroup_linux.h"
#include "platform/linux/process_tree_subreaper_linux.h"

namespace orvane {

std::unique_ptr<ProcessTree> make_process_tree(TreeMethod method) {
  if (method == TreeMethod::Automatic) {
    if (auto leaf = CgroupTree::make()) return leaf;
  }
  return std::make_unique<SubreaperTree>();
}

}  // namespace orvane

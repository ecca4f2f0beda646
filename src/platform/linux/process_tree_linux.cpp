/*
 * Chooses each run's tree: a cgroup leaf where the settings are Automatic and one can be made,
 * else the reaper's. Also finds the reaper program as the first executable one in the folders,
 * taken in order.
 */
#include "platform/linux/process_tree_linux.h"

#include <unistd.h>

#include "platform/linux/process_tree_cgroup_linux.h"
#include "platform/linux/process_tree_reaper_linux.h"

namespace orvane {

std::unique_ptr<ProcessTree> make_process_tree(const TreeSettings& settings) {
  if (settings.method == TreeMethod::Automatic) {
    // A null leaf falls through to the reaper tree.
    if (auto leaf = CgroupTree::make()) return leaf;
  }
  return std::make_unique<ReaperTree>(settings.reaper);
}

std::filesystem::path find_reaper(const std::vector<std::filesystem::path>& folders) {
  for (const auto& folder : folders) {
    const auto candidate = folder / REAPER_NAME;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  // Not found: the runs start without it, and say so.
  return folders.empty() ? std::filesystem::path(REAPER_NAME) : folders.front() / REAPER_NAME;
}

}  // namespace orvane

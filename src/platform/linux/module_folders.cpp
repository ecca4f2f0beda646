/*
 * Builds the module search list: the executable's folder and the folder reached from it by
 * from_program when the executable is known, then configured. Each is normalized lexically and
 * kept only the first time it appears.
 */
#include "platform/linux/module_folders.h"

#include <algorithm>

namespace orvane {

std::vector<std::filesystem::path> module_search_folders(
    const std::optional<std::filesystem::path>& executable,
    const std::filesystem::path& from_program, const std::filesystem::path& configured) {
  std::vector<std::filesystem::path> candidates;
  if (executable) {
    const std::filesystem::path own = executable->parent_path();
    candidates.push_back(own);
    candidates.push_back(own / from_program);
  }
  candidates.push_back(configured);
  std::vector<std::filesystem::path> folders;
  for (const auto& candidate : candidates) {
    const std::filesystem::path folder = candidate.lexically_normal();
    // Normalizing first makes "/opt/x/bin/../lib" equal "/opt/x/lib", so the later of the two is
    // dropped.
    if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

}  // namespace orvane

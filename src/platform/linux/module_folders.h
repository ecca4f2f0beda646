#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace orvane {

// Where the program looks for its modules, in this order, each folder once:
// beside its executable (a build tree), the folder `from_program` relative to
// the executable's folder (an install under any prefix, a staging folder, a
// moved tree), then `configured`, where the build was set to install them.
// `executable` is the executable's real path, none when it is not known.
std::vector<std::filesystem::path> module_search_folders(
    const std::optional<std::filesystem::path>& executable,
    const std::filesystem::path& from_program, const std::filesystem::path& configured);

}  // namespace orvane

#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane {

// The entry `entry` of the module file from the first of the folders that
// holds a loadable one, bound lazily and never unloaded; else a text that
// says why, naming the file.
std::expected<void*, std::string> load_module_entry(
    const std::vector<std::filesystem::path>& folders, const std::string& file,
    const std::string& entry);

}  // namespace orvane

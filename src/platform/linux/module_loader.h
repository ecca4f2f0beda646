#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The entry `entry` of the module file `file` from the first of the folders
// whose copy passes check_module_file with this build's `identity`: only such
// a file is mapped, bound lazily and never unloaded. Else the text that says
// which folders were searched and what is wrong with each copy found, for
// example "no usable liborvane-http.so in /opt/orvane/bin, /opt/orvane/lib/orvane:
// /opt/orvane/lib/orvane/liborvane-http.so is cut short: ...". Any thread.
std::expected<void*, std::string> load_module_entry(
    const std::vector<std::filesystem::path>& folders, const std::string& file,
    std::string_view identity, const std::string& entry);

}  // namespace orvane

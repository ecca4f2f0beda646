#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvane {

// The text of a file the program keeps for itself (settings, the update
// record): a regular file, through a link too, of at most max_bytes. A
// folder, a pipe or a device is never opened; anything else, a longer file or
// a failed read, is as if there were none. Any thread.
std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::uintmax_t max_bytes);

// Writes the text to a temporary file next to the target, then renames it over
// the target, so that a reader sees the old text or the new one, never a part.
// The folder must exist. Any thread.
Status write_file_atomically(const std::filesystem::path& target, std::string_view text);

}  // namespace orvane

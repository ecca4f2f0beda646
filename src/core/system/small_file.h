#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvane {

// Why a file was not read: it is not there, not a regular file or failed to
// read (Unreadable); or it holds more than the reader's bound (TooLong).
enum class SmallFileFault { Unreadable, TooLong };

// The bytes of a regular file, through a link too, of at most max_bytes: the
// program's own records, an attachment, a file of /proc. A folder, a pipe or
// a device is never opened. Of a longer file no more than max_bytes + 1 bytes
// are read, whatever size the system reports (a file of /proc reports none),
// and the caller decides what TooLong means. Any thread.
std::expected<std::string, SmallFileFault> read_small_file(const std::filesystem::path& path,
                                                           std::uintmax_t max_bytes);

// Writes the text to a temporary file next to the target, then renames it over
// the target, so that a reader sees the old text or the new one, never a part.
// The folder must exist. Any thread.
Status write_file_atomically(const std::filesystem::path& target, std::string_view text);

}  // namespace orvane

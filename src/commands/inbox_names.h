#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The final component of a path as text ("." parts and trailing separators
// skipped), or nothing when the path ends in "..", a root or nothing at all.
std::optional<std::string> final_component(const std::filesystem::path& path);

// A name that is safe as one entry of a Windows folder: no alternate-data-
// stream suffix (from the first ":" on), characters Windows refuses replaced
// by "_", no trailing dots or blanks, a reserved device name (CON, NUL, COM1,
// ...) with "_" in front, and "file" when nothing is left.
std::string clean_windows_file_name(std::string_view name);

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (also with superscript digits), CONIN$
// and CONOUT$, in any case, alone or before a dot or blanks.
bool is_reserved_windows_name(std::string_view name);

// Paths into the Windows device namespace: \\.\..., \\?\GLOBALROOT\...,
// \??\... (either separator).
bool is_windows_device_path(std::string_view path);

// The inbox entry name for a dropped file's name: cleaned on Windows, as it
// is elsewhere.
std::string inbox_file_name(std::string_view dropped_name);

// Source paths the intake refuses to read: the device namespace on Windows.
bool refused_source_path(std::string_view path);

// The longest entry name a folder takes: 255 bytes here, 255 UTF-16 code
// units on Windows.
inline constexpr std::size_t MAX_ENTRY_NAME = 255;
// The length of an entry name as the system counts it against MAX_ENTRY_NAME.
std::size_t entry_name_length(std::string_view name);

// An inbox entry's own last-modification time, a link's own time rather than
// its target's (so that a dangling link ages too); none when it cannot be read.
std::optional<std::filesystem::file_time_type> entry_modified_time(
    const std::filesystem::path& entry);

// "{stem} ({n}){extension}", with the stem shortened by whole characters (and
// the extension after it, should that not do) so that the name fits within
// MAX_ENTRY_NAME: a name that fitted plain still fits numbered.
std::string numbered_entry_name(std::string_view stem, int n, std::string_view extension);

}  // namespace orvane

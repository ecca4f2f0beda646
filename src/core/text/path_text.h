#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Paths and UTF-8 text, the same way on every system: a path from text (an
// environment value, a page argument), and a path back as text for command
// lines, messages and replies. On Linux the bytes pass unchanged either way;
// a reply that must be valid text takes to_valid_utf8 of the result. On
// Windows neither direction ever throws: an invalid UTF-8 sequence or an
// unpaired UTF-16 surrogate becomes U+FFFD.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// The path as text when it is valid Unicode (UTF-8 here, UTF-16 on Windows),
// none when it is not: for names that must be read exactly or not at all.
std::optional<std::string> exact_path_text(const std::filesystem::path& path);

}  // namespace orvane

/*
 * Builds and checks names for entries of the inbox folder. It takes the final component of a
 * dropped path, cleans names for Windows folders and spots paths into the Windows device
 * namespace. It also makes numbered names that stay within MAX_ENTRY_NAME. numbered_entry_name
 * measures through entry_name_length, defined per platform, and trims whole UTF-8 characters so
 * the result stays valid text.
 */
#include "commands/inbox_names.h"

#include <array>

#include "core/text/ascii.h"
#include "core/text/path_text.h"
#include "core/text/utf8.h"

namespace orvane {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Drops the last character of valid UTF-8 text.
void drop_last_character(std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx. Popping them first and then the lead byte
  // removes exactly one character, so a two-byte "é" goes in one call.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
    text.pop_back();
  }
  if (!text.empty()) text.pop_back();
}

}  // namespace

std::optional<std::string> final_component(const std::filesystem::path& path) {
  std::optional<std::filesystem::path> last;
  for (const auto& part : path) {
    // Iterating a path yields an empty part after a trailing separator and "." for current-folder
    // parts; skipping both makes "a/b/" and "a/b/." give "b".
    if (part.empty() || part == ".") continue;
    last = part;
  }
  // A path that is only a root, such as "/", has its root as last part, which names no file.
  if (!last || *last == ".." || *last == path.root_name() || *last == path.root_directory()) {
    return std::nullopt;
  }
  return to_valid_utf8(path_to_utf8(*last));
}

bool is_reserved_windows_name(std::string_view name) {
  // Only the part before the first dot counts, so "con.txt" and "CON .log" are both reserved.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view fixed : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (ascii_iequal(base, fixed)) return true;
  }
  // Anything shorter than four characters cannot be COM or LPT plus a digit.
  if (base.size() < 4) return false;
  const std::string_view stem = base.substr(0, 3);
  if (!ascii_iequal(stem, "COM") && !ascii_iequal(stem, "LPT")) return false;
  const std::string_view digit = base.substr(3);
  if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
  // Windows also reserves the superscript digits one, two and three.
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::string clean_windows_file_name(std::string_view name) {
  // Cutting at the first colon turns "a.txt:x" into "a.txt". Bytes are replaced one by one, and
  // every byte of a multibyte UTF-8 character is at least 0x80, so such characters pass unchanged.
  std::string out(name.substr(0, name.find(':')));
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("<>\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  // A name made only of dots and blanks, such as "...", ends up empty here.
  if (out.empty()) return "file";
  // The reserved check runs after trimming, so "NUL." becomes "NUL" and then "_NUL".
  if (is_reserved_windows_name(out)) out.insert(0, "_");
  return out;
}

bool is_windows_device_path(std::string_view path) {
  // "\\.\" prefixes are refused outright, while "\\?\" ones only with GLOBALROOT, so an ordinary
  // "\\?\C:\x" passes.
  if (path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) &&
      (path[2] == '.' || path[2] == '?') && is_separator(path[3])) {
    if (path[2] == '.') return true;
    const std::string_view rest = path.substr(4);
    const std::string_view root = "GLOBALROOT";
    return rest.size() >= root.size() && ascii_iequal(rest.substr(0, root.size()), root) &&
           (rest.size() == root.size() || is_separator(rest[root.size()]));
  }
  // The object manager's own prefix.
  return path.size() >= 4 && is_separator(path[0]) && path[1] == '?' && path[2] == '?' &&
         is_separator(path[3]);
}

std::string numbered_entry_name(std::string_view stem, int n, std::string_view extension) {
  const std::string number = " (" + std::to_string(n) + ")";
  std::string head(stem);
  std::string tail(extension);
  // The whole name is measured on each step, in the platform's units. The stem is shortened first,
  // and the extension only once the stem is empty.
  const auto length = [&] { return entry_name_length(head + number + tail); };
  while (!head.empty() && length() > MAX_ENTRY_NAME) drop_last_character(head);
  while (!tail.empty() && length() > MAX_ENTRY_NAME) drop_last_character(tail);
  return head + number + tail;
}

}  // namespace orvane

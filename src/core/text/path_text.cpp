#include "core/text/path_text.h"

#include <type_traits>

#include "core/text/utf16.h"
#include "core/text/utf8.h"

namespace orvane {
namespace {

// Windows paths hold UTF-16 units, whose conversion by the library throws on
// an unpaired surrogate; elsewhere they hold bytes.
constexpr bool WIDE_PATHS = std::is_same_v<std::filesystem::path::value_type, wchar_t>;

std::u16string units_of(const std::filesystem::path& path) {
  const auto& native = path.native();
  return std::u16string(native.begin(), native.end());
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
  if constexpr (WIDE_PATHS) {
    const std::string valid = to_valid_utf8(text);
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
  } else {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  }
}

std::string path_to_utf8(const std::filesystem::path& path) {
  if constexpr (WIDE_PATHS) {
    return utf8_from_utf16_lossy(units_of(path));
  } else {
    const auto& bytes = path.native();
    return std::string(bytes.begin(), bytes.end());
  }
}

std::optional<std::string> exact_path_text(const std::filesystem::path& path) {
  std::string text = path_to_utf8(path);
  if constexpr (WIDE_PATHS) {
    // Every unpaired surrogate became U+FFFD: the text is exact when the
    // units hold none.
    const std::u16string units = units_of(path);
    for (std::size_t i = 0; i < units.size(); ++i) {
      const char16_t unit = units[i];
      const bool high = unit >= 0xD800 && unit <= 0xDBFF;
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        ++i;
      } else if (high || low) {
        return std::nullopt;
      }
    }
  } else if (to_valid_utf8(text) != text) {
    return std::nullopt;
  }
  return text;
}

}  // namespace orvane

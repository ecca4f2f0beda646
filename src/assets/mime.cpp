/*
 * Maps a file path to the MIME type it is served with by matching the end of the path against a
 * fixed extension table.
 */
#include "assets/mime.h"

#include <array>
#include <utility>

namespace orvane {

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> TYPES{{
      {".html", "text/html;charset=utf-8"},
      {".js", "text/javascript;charset=utf-8"},
      {".mjs", "text/javascript;charset=utf-8"},
      {".css", "text/css;charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  }};
  // The first match in table order wins, and the match is case-sensitive, so "X.PNG" falls through
  // to application/octet-stream.
  for (const auto& [extension, type] : TYPES) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace orvane

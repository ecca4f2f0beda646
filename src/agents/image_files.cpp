#include "agents/image_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/text/ascii.h"
#include "core/text/path_text.h"

namespace orvane {

bool is_image(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 6> IMAGES = {"png", "jpg",  "jpeg",
                                                             "gif", "webp", "bmp"};
  const std::string extension = path_to_utf8(path.extension());
  if (extension.size() < 2) return false;  // none, or a name that only ends in a dot
  return std::ranges::find(IMAGES, ascii_lower(extension.substr(1))) != IMAGES.end();
}

}  // namespace orvane

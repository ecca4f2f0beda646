#pragma once

#include <filesystem>

namespace orvane {

// Whether the file's extension, lower-cased, is png, jpg, jpeg, gif, webp or
// bmp: the files an agent is handed as images rather than as text.
bool is_image(const std::filesystem::path& path);

}  // namespace orvane

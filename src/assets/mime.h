#pragma once

#include <string_view>

namespace orvane {

// The MIME type a served file is labelled with, from its extension; unknown
// extensions are plain bytes. Text types carry the UTF-8 charset.
std::string_view mime_type_for(std::string_view path);

}  // namespace orvane

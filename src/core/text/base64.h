#pragma once

#include <string>
#include <string_view>

namespace orvane {

// RFC 4648 section 4: the standard alphabet, padded with "=".
std::string base64_encode(std::string_view bytes);

}  // namespace orvane

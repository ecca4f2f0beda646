#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The standard reason phrase of an HTTP status code ("Not Found" for 404), or
// "<unknown status code>" for a code that has none.
std::string_view http_reason_phrase(std::uint16_t code);

// The code, a blank and its reason phrase: "503 Service Unavailable".
std::string http_status_text(std::uint16_t code);

}  // namespace orvane

#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// The text as a JSON value of any kind, objects in the order the text lists
// their keys; none when it is not JSON. Never throws.
std::optional<nlohmann::ordered_json> parse_json(std::string_view text);

}  // namespace orvane

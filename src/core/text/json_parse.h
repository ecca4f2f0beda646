#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// JSON that another program or a service wrote, as a value of any kind:
// objects in the order the text lists their keys, a repeated key keeping its
// later value in the place of its first, in time linear in the number of keys.
// None when the text is no JSON. Never throws.
std::optional<nlohmann::ordered_json> parse_json(std::string_view text);

}  // namespace orvane

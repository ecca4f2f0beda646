#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// How a value is described in a reader's error: "null", "boolean `true`",
// "string \"x\"", "sequence", "map", "floating point `1.5`", "integer `3`".
std::string describe_json(const nlohmann::ordered_json& value);
// "invalid type: {what the value is}, expected {expected}"
std::string invalid_type_text(const nlohmann::ordered_json& value, std::string_view expected);

// The compact JSON text of a value, with every floating-point number in the
// settings writer's form (format_json_number: "15.0", "0.00001", "1e21"), so
// that a settings record inside a reply reads exactly as its compact form.
// Everything else is written as nlohmann's compact dump writes it.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace orvane

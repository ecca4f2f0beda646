#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "agents/agent_output.h"

namespace orvane {

// Reading the JSON that the agent programs print. Every reader takes any
// JSON value and answers "absent" for a value of another kind, so that an
// unexpected output never throws.

// One output line, trimmed, as a JSON value of any kind; none when it is not JSON.
std::optional<nlohmann::json> parse_json_line(std::string_view line);

// The text member `key` of an object; none when the value is no object or the
// member is missing or holds no text.
std::optional<std::string> text_field(const nlohmann::json& value, std::string_view key);

// The object member `key` of an object, or null.
const nlohmann::json* object_field(const nlohmann::json& value, std::string_view key);

// Whether the member `key` of an object is the boolean true.
bool true_field(const nlohmann::json& value, std::string_view key);

// Calls visit(type, object) for each line of a JSON-lines output that is an
// object with a text "type", in order.
template <typename Visit>
void for_each_typed_object(std::string_view output, Visit visit) {
  for (const std::string_view line : output_lines(output)) {
    const auto value = parse_json_line(line);
    if (!value || !value->is_object()) continue;
    if (const auto type = text_field(*value, "type")) visit(*type, *value);
  }
}

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "agents/agent_output.h"
#include "core/text/json_members.h"

namespace orvane {

// Reading the JSON that the agent programs print; their members are read with
// the readers of json_members.h, so that an unexpected output never throws.

// One output line, trimmed, as a JSON value of any kind; none when it is not JSON.
std::optional<nlohmann::ordered_json> parse_json_line(std::string_view line);

// Calls visit(type, object) for each line of a JSON-lines output that is an
// object with a text "type", in order.
template <typename Visit>
void for_each_typed_object(std::string_view output, Visit visit) {
  for (const std::string_view line : output_lines(output)) {
    const auto value = parse_json_line(line);
    if (!value || !value->is_object()) continue;
    if (const auto type = text_member(*value, "type")) visit(*type, *value);
  }
}

}  // namespace orvane

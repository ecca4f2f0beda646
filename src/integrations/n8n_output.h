#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "integrations/service_json.h"

namespace orvane {

// "{key}: {value}": a text cut to its first 50 characters, a list as
// "[{length}]", an object as "{…}", anything else as its compact JSON.
std::string n8n_output_line(std::string_view key, const Json& value);

// The lines of an output item's first four keys, in the object's order, joined
// by line feeds; nothing without an object.
std::optional<std::string> n8n_output_lines(const Json* json);

}  // namespace orvane

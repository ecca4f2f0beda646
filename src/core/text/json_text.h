#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

// The compact JSON text of a value, with every floating-point number in the
// settings writer's form (format_json_number: "15.0", "0.00001", "1e21"), so
// that a settings record inside a reply reads exactly as its compact form.
// Everything else is written as nlohmann's compact dump writes it.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace orvane

#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// Parses JSON text like nlohmann's own reader, except that an object keeps a
// key given twice as two members, in document order, so that a record reader
// can refuse the repeat. Looking a key up finds its first member; iterating
// with items() meets every member. None when the text is no JSON.
std::optional<nlohmann::ordered_json> parse_json_keeping_repeats(std::string_view text);

}  // namespace orvane

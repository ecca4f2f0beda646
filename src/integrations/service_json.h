#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/text/json_members.h"
#include "core/text/json_parse.h"

namespace orvane {

// The JSON of the services' answers, objects in the order the answer lists
// their keys, read with the member readers of json_members.h.
using Json = nlohmann::ordered_json;

// The body as JSON; a body that is not JSON counts as an empty object.
Json body_or_empty(std::string_view body);

// The list member `key` of an answer, each element mapped, those the mapping
// refuses left out; only the first `limit` elements are looked at. An empty
// list when there is no such member.
Json mapped_list(const Json& body, std::string_view key,
                 std::optional<Json> (*map)(const Json& element),
                 std::size_t limit = std::numeric_limits<std::size_t>::max());

// A JSON integer that fits in 64 bits signed; a fraction, a larger number or
// any other type is none.
std::optional<std::int64_t> as_int64(const Json& value);
std::optional<std::int64_t> int64_member(const Json& value, std::string_view key);

// A text, or JSON null for none.
Json text_or_null(const std::optional<std::string>& text);

}  // namespace orvane

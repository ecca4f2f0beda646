/*
 * Small readers that turn service answers into JSON values: a body that parses or else an empty
 * object, a list member mapped element by element, integers narrowed to signed 64 bits, and
 * optional text as text or null.
 */
#include "integrations/service_json.h"

#include <algorithm>
#include <limits>

namespace orvane {

Json body_or_empty(std::string_view body) { return parse_json(body).value_or(Json::object()); }

Json mapped_list(const Json& body, std::string_view key,
                 std::optional<Json> (*map)(const Json& element), std::size_t limit) {
  Json items = Json::array();
  if (const Json* list = list_member(body, key)) {
    // The limit counts elements looked at, not items kept: with a limit of 3 and the second
    // element refused, two items come back.
    const std::size_t looked_at = std::min(list->size(), limit);
    for (std::size_t i = 0; i < looked_at; ++i) {
      if (auto item = map((*list)[i])) items.push_back(std::move(*item));
    }
  }
  return items;
}

std::optional<std::int64_t> as_int64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  // Non-negative integers may be held as unsigned, so they are range-checked here;
  // 9223372036854775808, one past the signed maximum, gives none.
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(unsigned_value);
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> int64_member(const Json& value, std::string_view key) {
  const Json* found = member(value, key);
  return found ? as_int64(*found) : std::nullopt;
}

Json text_or_null(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace orvane

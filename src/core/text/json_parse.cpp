#include "core/text/json_parse.h"

#include <limits>

#include "core/text/json_builder.h"

namespace orvane {

std::optional<nlohmann::ordered_json> parse_json(std::string_view text) {
  // No nesting bound of its own, as the library's reader has none.
  constexpr JsonBuildRules LAST_WINS{std::numeric_limits<int>::max(), RepeatedKey::LastWins,
                                     RepeatedKey::LastWins};
  auto value = build_json(text, LAST_WINS);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace orvane

#include "core/text/json_parse.h"

namespace orvane {

std::optional<nlohmann::ordered_json> parse_json(std::string_view text) {
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace orvane

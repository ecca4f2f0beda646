#include "agents/agent_json.h"

#include "core/text/white_space.h"

namespace orvane {

std::optional<nlohmann::ordered_json> parse_json_line(std::string_view line) {
  const std::string_view text = trim_white_space(line);
  nlohmann::ordered_json value =
      nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace orvane

#include "agents/agent_json.h"

#include "core/text/json_builder.h"
#include "core/text/white_space.h"

namespace orvane {

std::optional<nlohmann::ordered_json> parse_json_line(std::string_view line) {
  return read_json_last_wins(trim_white_space(line));
}

}  // namespace orvane

/*
 * Reads agent output lines as JSON after trimming white space around them.
 */
#include "agents/agent_json.h"

#include "core/text/json_parse.h"
#include "core/text/white_space.h"

namespace orvane {

std::optional<nlohmann::ordered_json> parse_json_line(std::string_view line) {
  return parse_json(trim_white_space(line));
}

}  // namespace orvane

/*
 * Turns a page's raw call into a CommandCall, reading its arguments with repeated JSON keys kept.
 */
#include "core/desktop/command_call.h"

#include <utility>

#include "core/text/json_repeats.h"

namespace orvane {

CommandCall make_command_call(std::string window, std::string name, std::string_view args_text) {
  auto args = parse_json_keeping_repeats(args_text);
  // Bad argument text does not drop the call: it goes on with an empty object and the parse error,
  // for the dispatch to answer.
  if (!args) {
    return CommandCall{std::move(window), std::move(name), nlohmann::ordered_json::object(),
                       std::move(args.error())};
  }
  return CommandCall{std::move(window), std::move(name), std::move(*args)};
}

}  // namespace orvane

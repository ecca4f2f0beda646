#pragma once

#include <string>
#include <string_view>

#include "core/ports/command_bridge.h"

namespace orvane {

// A page's call as the dispatch receives it: the argument text is read with
// its repeated keys kept; a text that is no JSON leaves an empty object and
// the reader's error in the call.
CommandCall make_command_call(std::string window, std::string name, std::string_view args_text);

}  // namespace orvane

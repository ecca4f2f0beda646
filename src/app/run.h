#pragma once

#include <string>
#include <vector>

namespace orvane {

// The whole start-up on the main thread, given the arguments after the
// program's name; gives the process's exit code.
int run(const std::vector<std::string>& args);

}  // namespace orvane

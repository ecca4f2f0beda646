#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace orvane {

// Whether the file may be handed to the dynamic loader as one of the
// program's modules, judged from its bytes alone, so that none of its code
// runs: an ELF shared object for the machine the program runs on, whose
// program headers and every segment the loader maps lie within the file
// (the loader maps pages past a file's end, and reading them kills the
// process), carrying the build identity `identity` (module_identity.h) and
// exporting the function `entry`. The error says, after the file's name,
// what is wrong ("is cut short: ..."). Any thread.
Status check_module_file(const std::filesystem::path& file, std::string_view identity,
                         std::string_view entry);

}  // namespace orvane

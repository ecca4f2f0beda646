#pragma once

#include <optional>

namespace orvane {

// How long ago, in milliseconds, the system started this process, as the
// system keeps it (the dynamic loader's work before main included); nothing
// when the system does not tell.
std::optional<double> process_age_ms();

}  // namespace orvane

// A shell module that takes from the program one function it gives
// (write_log_str, of core) and one it does not (parse_version, of the update
// library): its link check must fail on the second alone.
#include <string>

#include "core/system/log.h"
#include "update/version.h"

extern "C" __attribute__((visibility("default"))) void orvane_boundary_probe() {
  orvane::write_log_str(std::to_string(orvane::parse_version("1.2.3").major));
}

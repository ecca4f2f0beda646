#pragma once

#include "core/desktop/page_source.h"

namespace orvane {

// Where this build's pages come from; CMake sets both flags for the shell.
inline PageSource pages_source() {
  return page_source(ORVANE_DEV_SERVER != 0, ORVANE_RELEASE_BUILD != 0);
}

}  // namespace orvane

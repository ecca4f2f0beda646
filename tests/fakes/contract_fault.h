#pragma once

#include <string>

#if __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>
#else
#include <cstdio>
#include <cstdlib>
#endif

namespace orvane::testing {

// A caller broke a port's contract (a thread, an order): the running test
// fails; a check built without GoogleTest stops.
inline void contract_fault(const std::string& text) {
#if __has_include(<gtest/gtest.h>)
  ADD_FAILURE() << text;
#else
  std::fprintf(stderr, "contract fault: %s\n", text.c_str());
  std::abort();
#endif
}

}  // namespace orvane::testing

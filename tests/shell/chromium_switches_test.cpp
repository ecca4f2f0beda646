#include <gtest/gtest.h>

#include "core/desktop/app_context.h"
#include "shell/chromium_environment.h"

namespace orvane {
namespace {

TEST(ChromiumSwitches, KeepsWhatChromiumKnows) {
  EXPECT_EQ(chromium_switches(BROWSER_ARGS), "--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(chromium_switches("--disable-features=msA,Foo,msB --x"), "--disable-features=Foo --x");
  EXPECT_EQ(chromium_switches(""), "");
}

}  // namespace
}  // namespace orvane

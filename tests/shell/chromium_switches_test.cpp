/*
 * Checks how Chromium command-line switches are filtered and combined. chromium_switches drops
 * some entries from --disable-features, and webview_flags puts a quiet build's log level ahead of
 * the environment's and the caller's switches.
 */
#include <gtest/gtest.h>

#include "core/desktop/app_context.h"
#include "shell/chromium_environment.h"

namespace orvane {
namespace {

TEST(ChromiumSwitches, KeepsWhatChromiumKnows) {
  EXPECT_EQ(chromium_switches(BROWSER_ARGS), "--autoplay-policy=no-user-gesture-required");
  // msA and msB are removed from the feature list, while Foo and the unrelated --x switch are
  // kept.
  EXPECT_EQ(chromium_switches("--disable-features=msA,Foo,msB --x"), "--disable-features=Foo --x");
  EXPECT_EQ(chromium_switches(""), "");
}

TEST(ChromiumSwitches, AQuietBuildsSwitchComesFirstSoThatTheUsersOverrideIt) {
  EXPECT_EQ(webview_flags(std::nullopt, "--x", false), "--x");
  // --log-level=3 comes first, so the later --log-level=0 from the environment wins wherever the
  // last copy of a switch counts.
  EXPECT_EQ(webview_flags("--log-level=0", "--x", true), "--log-level=3 --log-level=0 --x");
  EXPECT_EQ(webview_flags("", "", true), "--log-level=3");
  EXPECT_EQ(webview_flags("--a", "", false), "--a");
}

}  // namespace
}  // namespace orvane

// The values the island page holds beside the back end: both sides are held
// against tests/data/shared-with-pages.json (web/test/shared-with-back-end.test.ts
// holds the page's), so that neither changes alone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/desktop/app_context.h"
#include "core/island/watcher.h"
#include "core/island/window_sizes.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

const nlohmann::json& shared() {
  static const nlohmann::json values =
      nlohmann::json::parse(testing::read_file(ORVANE_TEST_DATA "/shared-with-pages.json"));
  return values;
}

TEST(SharedWithThePages, TheIslandWindowsSizesAndHoverMargin) {
  EXPECT_EQ(ISLAND_WINDOW_WIDTH, shared().at("islandWindow").at("width").get<double>());
  EXPECT_EQ(ISLAND_WINDOW_HEIGHT, shared().at("islandWindow").at("height").get<double>());
  EXPECT_EQ(ISLAND_STRIP_WIDTH, shared().at("islandStrip").at("width").get<double>());
  EXPECT_EQ(ISLAND_STRIP_HEIGHT, shared().at("islandStrip").at("height").get<double>());
  EXPECT_EQ(HOVER_MARGIN, shared().at("hoverMargin").get<double>());
}

TEST(SharedWithThePages, TheContentSecurityPolicy) {
  EXPECT_EQ(CONTENT_SECURITY_POLICY, shared().at("contentSecurityPolicy").get<std::string>());
}

}  // namespace
}  // namespace orvane

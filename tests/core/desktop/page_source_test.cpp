#include "core/desktop/page_source.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(PageSource, DevServerOnlyWhenAskedAndNeverInRelease) {
  struct Case {
    bool requested;
    bool release;
    std::string_view origin;
    bool embedded;
  };
  for (const Case& c :
       {Case{false, false, "orvane://app", true}, Case{true, false, "http://localhost:1420", false},
        Case{true, true, "orvane://app", true}, Case{false, true, "orvane://app", true}}) {
    SCOPED_TRACE(std::string(c.requested ? "asked" : "not asked") +
                 (c.release ? ", release" : ", development"));
    const PageSource source = page_source(c.requested, c.release);
    EXPECT_EQ(source.origin, c.origin);
    EXPECT_EQ(source.embedded, c.embedded);
  }
  EXPECT_EQ(page_url(page_source(true, false), "settings.html"),
            "http://localhost:1420/settings.html");
  EXPECT_EQ(page_url(page_source(false, false), "/index.html"), "orvane://app/index.html");
}

TEST(PageSource, BridgeOriginIsExactlyTheDevServer) {
  const std::string_view dev = page_source(true, false).origin;
  EXPECT_TRUE(is_on_origin("http://localhost:1420/index.html", dev));
  EXPECT_TRUE(is_on_origin("http://localhost:1420", dev));
  for (const char* other :
       {"http://localhost:14200/index.html", "http://localhost:1420.evil.example/",
        "http://localhost:1420@evil.example/", "https://localhost:1420/index.html",
        "http://127.0.0.1:1420/index.html", "http://localhost/index.html", "ws://localhost:1420/",
        "orvane://app/index.html", ""}) {
    EXPECT_FALSE(is_on_origin(other, dev)) << other;
  }
  // A release build gives the bridge to no page of the development server.
  EXPECT_FALSE(is_on_origin("http://localhost:1420/index.html", page_source(true, true).origin));
}

}  // namespace
}  // namespace orvane

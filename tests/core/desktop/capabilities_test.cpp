#include "core/desktop/capabilities.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(Capabilities, WindowsOriginsAndFunctions) {
  struct Case {
    const char* label;
    bool app_origin;
    bool commands;
    bool events;
    bool file_dialog;
  };
  const Case cases[] = {
      {"island", true, true, true, true},      {"settings", true, true, true, false},
      {"setup", true, true, true, false},      {"webchat", true, false, false, false},
      {"island", false, false, false, false},  {"settings", false, false, false, false},
      {"webchat", false, false, false, false}, {"Island", true, false, false, false},
      {"", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (c.app_origin ? " own origin" : " other origin"));
    EXPECT_EQ(commands_allowed(c.label, c.app_origin), c.commands);
    EXPECT_EQ(page_function_allowed(c.label, c.app_origin, PageFunction::ListenEvents), c.events);
    EXPECT_EQ(page_function_allowed(c.label, c.app_origin, PageFunction::OpenFileDialog),
              c.file_dialog);
  }
}

TEST(Capabilities, OwnOriginIsExact) {
  EXPECT_TRUE(is_app_origin("orvane://app/index.html"));
  EXPECT_TRUE(is_app_origin("orvane://app/"));
  for (const char* other : {"orvane://app.evil.example/index.html", "orvane://apps/index.html",
                            "orvane://evil@app/x", "https://app/index.html", "about:blank",
                            "ORVANE://app/index.html", "orvane://app:80/index.html", ""}) {
    EXPECT_FALSE(is_app_origin(other)) << other;
  }
}

}  // namespace
}  // namespace orvane

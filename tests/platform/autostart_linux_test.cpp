#include "platform/linux/autostart_linux.h"

#include <gtest/gtest.h>

#include "support/temp_env.h"

namespace orvane {
namespace {

TEST(XdgAutostart, EnableDisableAndTheFormerEntry) {
  testing::TempDir config;
  testing::ScopedEnv env;
  env.set("XDG_CONFIG_HOME", config.path().string());
  XdgAutostart autostart("/opt/My Apps/orvane");
  const auto entry = config.path() / "autostart" / "Orvane.desktop";
  ASSERT_TRUE(autostart.enable());
  ASSERT_TRUE(autostart.enable());  // written again when present
  const std::string text = testing::read_file(entry);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/My Apps/orvane\"\n"), std::string::npos);
  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(autostart.disable());

  EXPECT_FALSE(autostart.remove_former_entries());
  testing::write_file(config.path() / "autostart" / "VARLA.desktop", "[Desktop Entry]\n");
  EXPECT_TRUE(autostart.remove_former_entries());
  EXPECT_FALSE(autostart.remove_former_entries());
}

TEST(XdgAutostart, HomeConfigWhenTheVariableIsEmpty) {
  testing::ScopedEnv env;
  env.set("XDG_CONFIG_HOME", "");
  env.set("HOME", "/home/u");
  EXPECT_EQ(XdgAutostart::autostart_dir(), std::filesystem::path("/home/u/.config/autostart"));
}

TEST(XdgAutostart, ExecQuoting) {
  EXPECT_EQ(desktop_exec_quote("/a b/c"), "\"/a b/c\"");
  EXPECT_EQ(desktop_exec_quote("/x$y`z\\w\"q%"), "\"/x\\$y\\`z\\\\w\\\"q%%\"");
}

}  // namespace
}  // namespace orvane

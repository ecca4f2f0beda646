/*
 * Tests the desktop autostart entry for Linux. Enabling writes Orvane.desktop under
 * XDG_CONFIG_HOME/autostart, with the program path quoted in its Exec line. Disabling deletes that
 * file, and remove_former_entries deletes an entry left under an older name. The directory falls
 * back to HOME/.config when the variable is empty, and the Exec quoting is checked byte by byte.
 */
#include "platform/linux/autostart_linux.h"

#include <string>
#include <utility>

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
  EXPECT_NE(text.find("\nIcon=orvane\n"), std::string::npos);
  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(std::filesystem::exists(entry));
  // Disabling when no entry exists still reports success.
  EXPECT_TRUE(autostart.disable());

  // It reports true only when it deleted something: false with nothing there, true for the planted
  // VARLA.desktop, then false again.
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
  // Each as the entry's file holds it: the quoting rule's backslash is itself
  // escaped by the string rule that is undone first.
  const std::pair<std::string, std::string> cases[] = {
      {"/a b/c", R"("/a b/c")"},
      {"/x$y", R"("/x\\$y")"},
      {"/x`y", R"("/x\\`y")"},
      {"/x\"y", R"("/x\\"y")"},
      {"/x\\y", R"("/x\\\\y")"},
      {"/50%", R"("/50%%")"},
      {"/a\nExec=evil", R"("/a\nExec=evil")"},
  };
  // The newline case shows a raw line break turned into a backslash and n inside the quotes, so
  // the path can never start a second Exec line; % is doubled because Exec treats % as the start
  // of a field code.
  for (const auto& [program, quoted] : cases) EXPECT_EQ(desktop_exec_quote(program), quoted);
}

}  // namespace
}  // namespace orvane

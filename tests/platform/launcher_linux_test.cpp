// xdg-open gets the link as its one argument, with no shell in between.
#include "platform/linux/launcher_linux.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_env.h"

namespace orvane {
namespace {

TEST(XdgOpenLauncher, PassesTheLinkAsOneArgumentWithoutAShell) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  const auto script = dir.path() / "xdg-open";
  const auto record = dir.path() / "args";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record.string() << ".tmp'\nmv '"
        << record.string() << ".tmp' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  const std::string link = "https://x.example/a b;$(touch " + (dir.path() / "pwned").string() + ")";
  XdgOpenLauncher launcher([&](std::string_view name) {
    return name == "xdg-open" ? std::optional(script) : std::nullopt;
  });
  launcher.open_link(link);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1|" + link + "|");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

}  // namespace
}  // namespace orvane

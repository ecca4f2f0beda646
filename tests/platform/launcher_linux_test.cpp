// xdg-open gets the link as its one argument, with no shell in between; a
// console program starts in its folder, in a session of its own.
#include "platform/linux/launcher_linux.h"

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "agents/locate.h"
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

TEST(XdgOpenLauncher, StartsAConsoleInItsFolderAndSessionWithoutWaiting) {
  testing::TempDir dir;
  const auto folder = dir.path() / "work";
  std::filesystem::create_directories(folder);
  const auto record = dir.path() / "record";
  XdgOpenLauncher launcher([](std::string_view) { return std::nullopt; });
  // The child waits for the test to open its pipe (so the call cannot have
  // waited for it), then reports its folder and whether it leads its own session.
  const auto go = dir.path() / "go";
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  const std::string script = "read x < '" + go.string() +
                             "'; { pwd; [ \"$(ps -o sid= -p $$)\" -eq $$ ] && echo own; } > '" +
                             record.string() + ".tmp'; mv '" + record.string() + ".tmp' '" +
                             record.string() + "'";
  ASSERT_TRUE(launcher.open_console({"/bin/sh", {"-c", script}, folder}).has_value());
  std::ofstream(go) << "go\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(testing::read_file(record), folder.string() + "\nown\n");

  const auto missing = launcher.open_console({dir.path() / "no-terminal", {}, {}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// What the program holds open (the web engine's shared memory and sockets,
// for one) never reaches the user's browser: xdg-open, found on PATH as the
// program finds it, starts with the three standard streams alone.
TEST(XdgOpenLauncher, TheOpenerInheritsNoOtherDescriptor) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  const auto record = dir.path() / "descriptors";
  {
    std::ofstream out(dir.path() / "xdg-open");
    out << "#!/bin/sh\nexec '" << ORVANE_TEST_FIXTURES << "/lists_descriptors.sh' '"
        << record.string() << "'\n";
  }
  std::filesystem::permissions(dir.path() / "xdg-open", std::filesystem::perms::owner_all);
  env.set("PATH", dir.path().string() + ":/usr/bin:/bin");
  const int held = ::open("/dev/null", O_RDONLY);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);

  XdgOpenLauncher launcher([](std::string_view name) { return find_on_path(name); });
  launcher.open_link("https://x.example/");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(held);
  ::close(ends[0]);
  ::close(ends[1]);
  std::set<std::string> numbers;
  std::istringstream lines(testing::read_file(record));
  for (std::string line; std::getline(lines, line);) numbers.insert(line.substr(0, line.find(' ')));
  EXPECT_EQ(numbers, (std::set<std::string>{"0", "1", "2"})) << testing::read_file(record);
}

// Neither the opener nor a console starts with a signal ignored that the
// program does not ignore, the C library's own two (32 and 33) included.
TEST(XdgOpenLauncher, OpenerAndConsoleStartWithNoSignalIgnored) {
  testing::TempDir dir;
  const auto opener_record = dir.path() / "opener", console_record = dir.path() / "console";
  const auto reporter = [](const std::filesystem::path& record) {
    return "grep '^SigIgn' /proc/self/status > '" + record.string() + ".tmp' && mv '" +
           record.string() + ".tmp' '" + record.string() + "'";
  };
  const auto opener = dir.path() / "xdg-open";
  testing::write_file(opener, "#!/bin/sh\n" + reporter(opener_record) + "\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  XdgOpenLauncher launcher([&](std::string_view) { return std::optional(opener); });
  launcher.open_link("https://x.example/");
  ASSERT_TRUE(launcher.open_console({"/bin/sh", {"-c", reporter(console_record)}, dir.path()}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (const auto& record : {opener_record, console_record}) {
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(testing::read_file(record), "SigIgn:\t0000000000000000\n") << record;
  }
}

}  // namespace
}  // namespace orvane

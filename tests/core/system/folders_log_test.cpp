/*
 * Tests where data folders come from the environment, and the log file's format, size limit,
 * threading and failure behaviour. Also tests the move of the settings file from a former folder
 * into the current one. Log tests read the file under the temporary local folder that DataFolders
 * provides. Migration tests write files at the former paths, then check where they ended up and
 * what was logged.
 */
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "core/settings/migration.h"
#include "core/settings/settings.h"
#include "core/system/folders.h"
#include "core/system/log.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// With no home variables set, the home folder is ".". An empty LOCALAPPDATA is used as given,
// leaving a relative "Orvane".
TEST(Folders, FromTheEnvironment) {
  testing::ScopedEnv env;
  for (const char* name : {"USERPROFILE", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    env.unset(name);
  }
  env.set("APPDATA", "/r");
  env.set("LOCALAPPDATA", "");
  EXPECT_EQ(roaming_data_dir(), fs::path("/r/Orvane"));
  EXPECT_EQ(local_data_dir(), fs::path("Orvane"));  // set but empty: used unchanged
  EXPECT_EQ(home_dir(), fs::path("."));             // nothing else to go by either
  env.unset("APPDATA");
  EXPECT_EQ(roaming_data_dir(), fs::path("./Orvane"));
}

// With the Windows variables unset, as on every Linux desktop, the folders are
// the XDG ones, never the working folder.
TEST(Folders, TheXdgFoldersWhereTheWindowsVariablesAreUnset) {
  // A home of /home/u gives ~/.config and ~/.local/share when the XDG variables are unset or
  // empty. An absolute XDG_CONFIG_HOME is used, but a relative XDG_DATA_HOME is not.
  testing::ScopedEnv env;
  for (const char* name : {"APPDATA", "LOCALAPPDATA", "USERPROFILE"}) env.unset(name);
  env.set("HOME", "/home/u");
  env.unset("XDG_CONFIG_HOME");
  env.set("XDG_DATA_HOME", "");
  EXPECT_EQ(roaming_data_dir(), fs::path("/home/u/.config/Orvane"));
  EXPECT_EQ(local_data_dir(), fs::path("/home/u/.local/share/Orvane"));
  EXPECT_EQ(home_dir(), fs::path("/home/u"));
  env.set("XDG_CONFIG_HOME", "/c");
  env.set("XDG_DATA_HOME", "relative/is/ignored");
  EXPECT_EQ(roaming_data_dir(), fs::path("/c/Orvane"));
  EXPECT_EQ(local_data_dir(), fs::path("/home/u/.local/share/Orvane"));
  // The Windows variables win wherever they are set.
  env.set("APPDATA", "/r");
  env.set("LOCALAPPDATA", "/l");
  env.set("USERPROFILE", "/p");
  EXPECT_EQ(roaming_data_dir(), fs::path("/r/Orvane"));
  EXPECT_EQ(local_data_dir(), fs::path("/l/Orvane"));
  EXPECT_EQ(home_dir(), fs::path("/p"));
}

TEST(Log, LineFormat) {
  // std::tm counts years from 1900 and months from 0, so this is 5 January 2026. The fields are
  // zero-padded to two digits.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(format_log_line(t, "시작 ✓"), "2026-01-05 07:03:09 시작 ✓\n");
}

TEST(Log, AppendsLinesAndStartsOverPastTheLimit) {
  testing::DataFolders folders;
  const fs::path log = folders.local() / "Orvane" / "orvane.log";
  write_log_str("first");
  write_log("second");
  const std::regex line(
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} first\n\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} second\n)");
  EXPECT_TRUE(std::regex_match(read_file(log), line)) << read_file(log);

  // At exactly the limit the file is kept: "kept" adds 20 + 4 + 1 = 25 bytes.
  write_file(log, std::string(LOG_SIZE_LIMIT, 'x'));
  write_log_str("kept");
  EXPECT_EQ(fs::file_size(log), LOG_SIZE_LIMIT + 25);

  // One byte past the limit the file starts over, so only the new line remains after its
  // 20-character stamp.
  write_file(log, std::string(LOG_SIZE_LIMIT + 1, 'x'));
  write_log_str("fresh");
  EXPECT_EQ(read_file(log).substr(20), "fresh\n");
}

TEST(Log, LinesFromManyThreadsStayWhole) {
  testing::DataFolders folders;
  std::vector<std::jthread> writers;
  const std::string payload(300, 'p');
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) write_log(payload);
    });
  }
  // Clearing the vector joins every jthread before the file is read.
  writers.clear();
  const std::string text = read_file(folders.local() / "Orvane" / "orvane.log");
  size_t lines = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // Every line must be exactly 20 + 300 bytes: no line split or mixed with another. 8 threads ×
    // 200 writes give 1600 lines.
    ASSERT_EQ(end - start, 20 + payload.size());
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 1600u);
}

TEST(Log, AFolderThatCannotBeMadeLosesTheLineQuietly) {
  testing::DataFolders folders;
  // A file stands where the local folder should be, so the log folder cannot be made.
  write_file(folders.local(), "not a folder");
  write_log_str("lost");
  // The line is dropped without an error, and the blocking file is left as it was.
  EXPECT_EQ(read_file(folders.local()), "not a folder");
}

class Migration : public ::testing::Test {
 protected:
  testing::DataFolders folders;
  // The settings file's former paths, in the older folder under the roaming and local folders.
  fs::path former_roaming() const { return folders.roaming() / "VARLA" / "settings.json"; }
  fs::path former_local() const { return folders.local() / "VARLA" / "settings.json"; }
  std::string log() const { return read_file(folders.local() / "Orvane" / "orvane.log"); }
};

// Both candidates exist. The roaming one moves, its emptied folder is removed, the local one
// stays, and the move is logged.
TEST_F(Migration, MovesTheRoamingCandidateFirstAndRemovesItsEmptyFolder) {
  write_file(former_roaming(), "A");
  write_file(former_local(), "B");
  migrate_settings_file();
  EXPECT_EQ(read_file(settings_path()), "A");
  EXPECT_FALSE(fs::exists(former_roaming().parent_path()));
  EXPECT_EQ(read_file(former_local()), "B");
  EXPECT_NE(log().find("moved settings from " + former_roaming().string() + "\n"),
            std::string::npos);
}

// An existing current file stops the move, and no log line is written.
TEST_F(Migration, NothingMovesWhenTheCurrentFileExists) {
  write_file(settings_path(), "current");
  write_file(former_roaming(), "A");
  migrate_settings_file();
  EXPECT_EQ(read_file(settings_path()), "current");
  EXPECT_TRUE(fs::exists(former_roaming()));
  EXPECT_FALSE(fs::exists(folders.local() / "Orvane" / "orvane.log"));
}

// The file moves, but its folder stays because it still holds another file.
TEST_F(Migration, AFolderWithOtherFilesStays) {
  write_file(former_local(), "B");
  write_file(former_local().parent_path() / "other.txt", "keep");
  migrate_settings_file();
  EXPECT_EQ(read_file(settings_path()), "B");
  EXPECT_TRUE(fs::exists(former_local().parent_path() / "other.txt"));
  EXPECT_FALSE(fs::exists(former_local()));
}

TEST_F(Migration, ASecondCandidateIsTriedWhenTheFirstIsNoFile) {
  // A directory named settings.json is passed over for the next candidate.
  fs::create_directories(former_roaming());  // a folder named settings.json
  write_file(former_local(), "B");
  migrate_settings_file();
  EXPECT_EQ(read_file(settings_path()), "B");
}

// With APPDATA unset, both the former and the current paths fall under XDG_CONFIG_HOME.
TEST_F(Migration, UnsetAppDataUsesTheConfigFolder) {
  testing::TempDir config;
  folders.env.unset("APPDATA");
  folders.env.set("XDG_CONFIG_HOME", config.path().string());
  write_file(config.path() / "VARLA" / "settings.json", "W");
  migrate_settings_file();
  EXPECT_EQ(read_file(config.path() / "Orvane" / "settings.json"), "W");
}

}  // namespace
}  // namespace orvane

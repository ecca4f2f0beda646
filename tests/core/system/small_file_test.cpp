#include "core/system/small_file.h"

#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

TEST(SmallFile, ReadsUpToTheBoundAndReportsALongerFile) {
  testing::TempDir dir;
  // More than one piece of the reader, so that the bound is met mid-way too.
  const std::string text(200'000, 'x');
  write_file(dir.path() / "f", text);
  EXPECT_EQ(read_small_file(dir.path() / "f", text.size()), text);
  EXPECT_EQ(read_small_file(dir.path() / "f", text.size() + 1), text);
  EXPECT_EQ(read_small_file(dir.path() / "f", text.size() - 1),
            std::unexpected(SmallFileFault::TooLong));
  EXPECT_EQ(read_small_file(dir.path() / "f", 0), std::unexpected(SmallFileFault::TooLong));
  write_file(dir.path() / "empty", "");
  EXPECT_EQ(read_small_file(dir.path() / "empty", 0), std::string());
}

TEST(SmallFile, WhatIsNoRegularFileIsUnreadable) {
  testing::TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opened, it would block
  for (const fs::path& path : {dir.path() / "missing", dir.path(), fifo, fs::path("/dev/zero")}) {
    EXPECT_EQ(read_small_file(path, 1024), std::unexpected(SmallFileFault::Unreadable)) << path;
  }
}

// The files of /proc report a size of 0 and are read all the same.
TEST(SmallFile, ReadsAFileWhoseReportedSizeIsNone) {
  const auto status = read_small_file("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("Pid:"), std::string::npos);
  EXPECT_EQ(read_small_file("/proc/self/status", 10), std::unexpected(SmallFileFault::TooLong));
}

}  // namespace
}  // namespace orvane

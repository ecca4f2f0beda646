/*
 * Drives the ingest_file command and checks how a dropped file is copied into the local inbox.
 * Each copy takes the plain name or the first free numbered name, never writes through or replaces
 * an entry already there, and leaves no partial file when it fails. The Ingest fixture builds
 * paths under the fixture's folders and routes calls through call, while the race test calls
 * ingest_file straight from threads. The remaining tests check prune_inbox's age cut-off and the
 * inbox_names helpers that pick a final component, repair text and clean Windows names.
 */
#include "commands/file_intake.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "command_fixture.h"
#include "commands/inbox_names.h"
#include "core/text/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::CommandFixture;
using testing::Json;
using testing::read_file;
using testing::write_file;

using namespace std::chrono_literals;

// Sources live under root/docs and the inbox is Orvane/inbox below folders.local(); nothing here
// creates the inbox, so tests that expect it absent rely on ingest alone.
class Ingest : public CommandFixture {
 protected:
  fs::path inbox() const { return folders.local() / "Orvane" / "inbox"; }
  // Writes the text to docs/name and returns that path; the text defaults to "data".
  fs::path dropped(const std::string& name, const std::string& text = "data") {
    const fs::path path = folders.root.path() / "docs" / name;
    write_file(path, text);
    return path;
  }
  CommandResult ingest(const fs::path& path) {
    return call("ingest_file", {{"path", path.string()}});
  }
};

// With report.pdf and report (2).pdf taken, the next free slot is (3); the reply keeps the dropped
// name, the chosen path and the byte count, 12 for "twelve bytes".
TEST_F(Ingest, CopiesUnderTheFirstFreeNumberedName) {
  write_file(inbox() / "report.pdf", "old");
  write_file(inbox() / "report (2).pdf", "old");
  const fs::path source = dropped("report.pdf", "twelve bytes");
  const Json reply = ingest(source).value();
  EXPECT_EQ(
      reply.dump(),
      Json({{"name", "report.pdf"}, {"path", (inbox() / "report (3).pdf").string()}, {"size", 12}})
          .dump());
  EXPECT_EQ(read_file(inbox() / "report (3).pdf"), "twelve bytes");
  EXPECT_EQ(read_file(inbox() / "report.pdf"), "old");
}

TEST_F(Ingest, NumbersNamesWithoutExtensionAndRepeatedDrops) {
  const fs::path notes = dropped("notes");
  EXPECT_EQ(ingest(notes).value()["path"], (inbox() / "notes").string());
  EXPECT_EQ(ingest(notes).value()["path"], (inbox() / "notes (2)").string());
  const Json third = ingest(notes).value();
  EXPECT_EQ(third["name"], "notes");
  EXPECT_EQ(third["path"], (inbox() / "notes (3)").string());
  const fs::path archive = dropped("a.tar.gz");
  ingest(archive);
  // The number goes before the last extension only: a.tar.gz becomes a.tar (2).gz.
  EXPECT_EQ(ingest(archive).value()["path"], (inbox() / "a.tar (2).gz").string());
}

// Both failures come before any inbox is made, so folders.local() itself must still be absent
// afterwards.
TEST_F(Ingest, AFolderAndAMissingPathFailWithoutCreatingAnything) {
  fs::create_directories(folders.root.path() / "folder");
  EXPECT_EQ(ingest(folders.root.path() / "folder").error(), "Folders can't be dropped yet.");
  const std::string missing = (folders.root.path() / "gone.txt").string();
  EXPECT_EQ(call("ingest_file", {{"path", missing}}).error(),
            "cannot read " + missing + ": No such file or directory");
  EXPECT_FALSE(fs::exists(folders.local()));
}

TEST_F(Ingest, AnInboxThatCannotBeCreatedFailsWithTheBareSystemText) {
  // A regular file sits where the inbox folder should be, so creating the inbox fails, and the
  // reply is only the system message, with no path or prefix.
  write_file(folders.local() / "Orvane" / "inbox", "a file in the way");
  const auto reply = ingest(dropped("x.txt"));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), std::make_error_code(std::errc::not_a_directory).message());
}

TEST_F(Ingest, ACopyThatFailsReportsIt) {
  // A pipe is no file to copy.
  const fs::path pipe = folders.root.path() / "pipe.txt";
  // The FIFO is not a folder, so it gets as far as the copy, which fails; the inbox exists by
  // then, since is_empty needs it to.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto reply = ingest(pipe);
  ASSERT_FALSE(reply.has_value());
  EXPECT_TRUE(reply.error().starts_with("cannot copy: ")) << reply.error();
  EXPECT_TRUE(fs::is_empty(inbox()));
}

TEST_F(Ingest, ACopyCutShortByAFullDiskLeavesNothingBehind) {
  fs::create_directories(inbox());
  // Mounting an 8 MiB tmpfs needs privilege; where it fails the test is skipped rather than
  // failed.
  if (::mount("tmpfs", inbox().c_str(), "tmpfs", 0, "size=8m") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here";
  }
  // The lazy unmount runs on scope exit, so the tmpfs is detached even when an assertion returns
  // early.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{inbox()};
  // 20 MiB cannot fit in 8 MiB, so the copy stops partway and its partial file must be removed.
  const auto failed = ingest(dropped("big.bin", std::string(20 * 1024 * 1024, 'x')));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("cannot copy: ")) << failed.error();
  EXPECT_TRUE(fs::is_empty(inbox()));
  // The space is there again for the next intake.
  EXPECT_TRUE(ingest(dropped("small.bin", std::string(1024 * 1024, 'y'))));
}

TEST_F(Ingest, APathWithANulIsRefused) {
  dropped("a.txt");
  // The std::string keeps the embedded NUL, so to C calls the path ends at a.txt while it still
  // carries .pdf; ingest must refuse it, and the error echoes the whole path.
  const std::string path = (folders.root.path() / "docs" / "a.txt").string() + '\0' + ".pdf";
  const auto reply = call("ingest_file", {{"path", path}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "cannot read " + path + ": the path holds a NUL character");
  EXPECT_FALSE(fs::exists(inbox()));
}

TEST_F(Ingest, ALongestNameDroppedTwiceIsShortenedToTakeItsNumber) {
  // Stem 250 bytes plus .txt makes 254; adding " (2)" would give 258, so three bytes are cut from
  // the stem, exactly the trailing letter, leaving 247 + 4 + 4 = 255 bytes.
  const std::string stem =
      std::string(247, 'n') + "\xED\x95\x9C";  // 250 bytes, a Korean letter last
  const fs::path source = dropped(stem + ".txt");
  ASSERT_TRUE(ingest(source));
  const auto second = ingest(source);
  ASSERT_TRUE(second) << second.error();
  const std::string name = fs::path(second->at("path").get<std::string>()).filename().string();
  EXPECT_EQ(name, std::string(247, 'n') + " (2).txt");
  // name still reports the dropped, uncut name.
  EXPECT_EQ(second->at("name"), stem + ".txt");
}

// Every slot from the plain name to (999) is taken by a rotating mix of file, folder and link, so
// all three kinds must count as taken and the search goes on to 1000.
TEST_F(Ingest, PastTheLastNumberedNameTheNextNumberIsTakenAndNothingIsReplaced) {
  // Files, folders and links to a file outside hold the plain name and 2 to 999.
  const fs::path outside = folders.root.path() / "outside.txt";
  write_file(outside, "keep");
  // n % 3 picks the kind: 0 a file, 1 a folder, 2 a link to outside; the plain name uses n = 0 and
  // so is a file.
  const auto hold = [&](const std::string& entry, int n) {
    const fs::path at = inbox() / entry;
    if (n % 3 == 0) {
      write_file(at, "old");
    } else if (n % 3 == 1) {
      fs::create_directories(at);
    } else {
      fs::create_symlink(outside, at);
    }
  };
  fs::create_directories(inbox());
  hold("y.txt", 0);
  for (int n = 2; n <= 999; ++n) hold("y (" + std::to_string(n) + ").txt", n);

  EXPECT_EQ(ingest(dropped("y.txt", "new")).value()["path"], (inbox() / "y (1000).txt").string());
  EXPECT_EQ(read_file(inbox() / "y (1000).txt"), "new");
  EXPECT_EQ(read_file(inbox() / "y.txt"), "old");
  EXPECT_EQ(read_file(outside), "keep");
  // The link at (2) is still a link, so no slot was replaced.
  EXPECT_TRUE(fs::is_symlink(inbox() / "y (2).txt"));
}

TEST_F(Ingest, ALinkInTheInboxIsNeitherWrittenThroughNorReplaced) {
  const fs::path outside = folders.root.path() / "outside.txt";
  write_file(outside, "keep");
  fs::create_directories(inbox());
  // z.txt links to a real file and z (2).txt dangles; both count as taken, and the dangling one
  // checks that no file named nowhere is created through it.
  fs::create_symlink(outside, inbox() / "z.txt");
  fs::create_symlink(folders.root.path() / "nowhere", inbox() / "z (2).txt");
  EXPECT_EQ(ingest(dropped("z.txt", "dropped")).value()["path"], (inbox() / "z (3).txt").string());
  EXPECT_EQ(read_file(outside), "keep");
  EXPECT_FALSE(fs::exists(folders.root.path() / "nowhere"));
  EXPECT_TRUE(fs::is_symlink(inbox() / "z.txt"));
  EXPECT_EQ(read_file(inbox() / "z (3).txt"), "dropped");
}

TEST_F(Ingest, AThousandDropsOfOneNameAtOnceKeepAThousandContents) {
  // Straight from four threads, so that the copies race for each name.
  constexpr int DROPS = 1000;
  std::vector<fs::path> sources;
  for (int i = 0; i < DROPS; ++i) {
    // Each source is same.txt in its own folder with its own content, so a lost or overwritten
    // copy shows up as fewer than 1000 distinct contents.
    sources.push_back(folders.root.path() / "docs" / std::to_string(i) / "same.txt");
    write_file(sources.back(), "content " + std::to_string(i));
  }
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> droppers;
  for (int t = 0; t < 4; ++t) {
    droppers.emplace_back([&] {
      // next++ hands each index to exactly one thread; a thread stops at its first index past the
      // end.
      for (int i = next++; i < DROPS; i = next++) {
        if (!ingest_file(sources[static_cast<std::size_t>(i)].string())) ++failed;
      }
    });
  }
  for (auto& dropper : droppers) dropper.join();
  EXPECT_EQ(failed.load(), 0);

  std::set<std::string> contents;
  for (const auto& entry : fs::directory_iterator(inbox()))
    contents.insert(read_file(entry.path()));
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(DROPS));
  // With 1000 drops of one name the last slot used is (1000).
  EXPECT_TRUE(fs::exists(inbox() / "same (1000).txt"));
}

TEST_F(Ingest, TheCopyOfAYearOldFileIsStampedNowAndSurvivesItsOwnSweep) {
  const fs::path old = dropped("old.txt");
  // A copy that kept the source's year-old time would be swept at once by the prune that runs with
  // the intake; stale.txt, an hour past INBOX_MAX_AGE, must go and fresh.txt, an hour short, stay.
  fs::last_write_time(old, fs::file_time_type::clock::now() - 365 * 24h);
  write_file(inbox() / "stale.txt", "s");
  fs::last_write_time(inbox() / "stale.txt", fs::file_time_type::clock::now() - INBOX_MAX_AGE - 1h);
  write_file(inbox() / "fresh.txt", "f");
  fs::last_write_time(inbox() / "fresh.txt", fs::file_time_type::clock::now() - INBOX_MAX_AGE + 1h);
  const auto before = fs::file_time_type::clock::now();
  ASSERT_TRUE(ingest(old).has_value());
  EXPECT_TRUE(fs::exists(inbox() / "old.txt"));
  EXPECT_GE(fs::last_write_time(inbox() / "old.txt"), before - 1s);
  EXPECT_FALSE(fs::exists(inbox() / "stale.txt"));
  EXPECT_TRUE(fs::exists(inbox() / "fresh.txt"));
}

TEST(PruneInbox, SevenDaysExactlyStaysAMomentMoreGoesAndFoldersStay) {
  testing::TempDir dir;
  const fs::path inbox = dir.path();
  // Flooring to whole seconds lets times set from now round-trip exactly, so boundary sits at
  // exactly INBOX_MAX_AGE.
  const auto now = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());
  const auto entry = [&](const std::string& name, fs::file_time_type time, bool folder = false) {
    if (folder) {
      fs::create_directories(inbox / name);
    } else {
      write_file(inbox / name, "x");
    }
    fs::last_write_time(inbox / name, time);
  };
  // An age equal to INBOX_MAX_AGE is kept and one second more is removed, so only strictly older
  // entries go.
  entry("boundary", now - INBOX_MAX_AGE);
  entry("older", now - INBOX_MAX_AGE - 1s);
  entry("future", now + 24h);
  // Folders stay even at 30 days old, and so does what is inside them.
  entry("old-folder", now - 30 * 24h, true);
  write_file(inbox / "old-folder" / "inside", "x");
  fs::last_write_time(inbox / "old-folder" / "inside", now - 30 * 24h);
  // This link has just been created, so it is fresh and stays though it dangles.
  fs::create_symlink(inbox / "nowhere", inbox / "dangling");
  // A link is aged by its own time, so that one left dangling goes too.
  fs::create_symlink(inbox / "nowhere", inbox / "old-dangling");
  // UTIME_OMIT leaves the access time; the modification time becomes 1,000,000,000 seconds after
  // the epoch, and AT_SYMLINK_NOFOLLOW stamps the link itself, not its missing target.
  const timespec old_link[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (inbox / "old-dangling").c_str(), old_link, AT_SYMLINK_NOFOLLOW),
            0);
  prune_inbox(inbox, now);
  EXPECT_FALSE(fs::is_symlink(inbox / "old-dangling"));
  EXPECT_TRUE(fs::exists(inbox / "boundary"));
  EXPECT_FALSE(fs::exists(inbox / "older"));
  EXPECT_TRUE(fs::exists(inbox / "future"));
  EXPECT_TRUE(fs::exists(inbox / "old-folder" / "inside"));
  EXPECT_TRUE(fs::is_symlink(inbox / "dangling"));
  prune_inbox(inbox / "missing", now);  // nothing to list: nothing happens
}

// A trailing . is dropped, so /a/b/. gives b; root, a trailing .. and the empty string have no
// final name and give nullopt.
TEST(InboxNames, FinalComponentAndLossyText) {
  EXPECT_EQ(final_component("/a/b/report.pdf"), "report.pdf");
  EXPECT_EQ(final_component("/a/b/."), "b");
  EXPECT_EQ(final_component("notes"), "notes");
  EXPECT_EQ(final_component("/"), std::nullopt);
  EXPECT_EQ(final_component("/a/.."), std::nullopt);
  EXPECT_EQ(final_component(""), std::nullopt);
  // Each stray byte becomes the same three-byte sequence, a three-byte sequence that is refused
  // becomes three of them, and valid text passes unchanged.
  EXPECT_EQ(to_valid_utf8("a\xFF"
                          "b\xC3"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(to_valid_utf8("\xEC\x95\x88\xF0\x9F\x98\x80"), "\xEC\x95\x88\xF0\x9F\x98\x80");
}

// Stream suffixes after a colon are cut, reserved device names get a leading underscore whatever
// their case or extension, trailing dots and spaces are trimmed, a name left empty becomes file,
// and forbidden or control characters become underscores; COM10 and CONSOLE are not reserved.
TEST(InboxNames, WindowsNamesAreCleaned) {
  const struct {
    const char* dropped;
    const char* cleaned;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"report.pdf:hidden", "report.pdf"},
      {"report.pdf::$DATA", "report.pdf"},
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"Nul .tar.gz", "_Nul .tar.gz"},
      {"COM1", "_COM1"},
      {"lpt9.log", "_lpt9.log"},
      {"COM\xC2\xB9", "_COM\xC2\xB9"},
      {"CONOUT$", "_CONOUT$"},
      {"COM10", "COM10"},
      {"CONSOLE.txt", "CONSOLE.txt"},
      {"name. . ", "name"},
      {"...", "file"},
      {":stream", "file"},
      {"a<b>c|d?e*f\"g\x01.txt", "a_b_c_d_e_f_g_.txt"},
      {"\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.docx", "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.docx"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_windows_file_name(c.dropped), c.cleaned) << c.dropped;
}

TEST(InboxNames, WindowsDeviceNamespacePathsAreRecognised) {
  for (const char* device :
       {R"(\\.\PhysicalDrive0)", R"(\\.\C:\x.txt)", "//./pipe/x",
        R"(\\?\GLOBALROOT\Device\HarddiskVolume1\x)", R"(\\?\globalroot)", R"(\??\C:\x)"}) {
    EXPECT_TRUE(is_windows_device_path(device)) << device;
  }
  for (const char* file :
       {R"(C:\Docs\report.pdf)", R"(\\server\share\a.txt)", R"(\\?\C:\long\path.txt)",
        R"(\\?\UNC\server\share\a)", R"(\\?\GLOBALROOTS\x)", "/home/u/a.txt", ""}) {
    EXPECT_FALSE(is_windows_device_path(file)) << file;
  }
}

}  // namespace
}  // namespace orvane

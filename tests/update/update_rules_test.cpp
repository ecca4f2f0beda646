// The update check's pure rules: version reading and comparison, the feed
// record and update.json, the download address and the dialog's text.
#include <gtest/gtest.h>

#include "core/text/http_status.h"
#include "update/release_json.h"
#include "update/update_dialog.h"
#include "update/update_site.h"
#include "update/version.h"

namespace orvane {
namespace {

// The table pins how lenient the reading is: leading whitespace (a no-break space included) and
// any run of lowercase "v" are skipped, and missing parts become zero. Text that is not a digit
// makes that part zero, and parts past the third are dropped. An uppercase "V" is not skipped, so
// "V1.0.3" reads as 0.0.3. A part past the 64-bit range also reads as zero, while
// 18446744073709551615 itself is kept.
TEST(Version, ReadsLeniently) {
  struct Case {
    std::string_view text;
    VersionTriple expected;
  };
  const Case cases[] = {
      {"v1.2.3", {1, 2, 3}},
      {" 2 ", {2, 0, 0}},
      {"1.0.10-beta", {1, 0, 10}},
      {"1..4", {1, 0, 4}},
      {"V1.0.3", {0, 0, 3}},
      {"vv2.1", {2, 1, 0}},
      {"\u00A0\tv1.2.3\n", {1, 2, 3}},
      {"1.2.3.4", {1, 2, 3}},
      {"18446744073709551615.18446744073709551616.7", {18446744073709551615u, 0, 7}},
      {"", {0, 0, 0}},
      {"-1.x2.3", {0, 0, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << c.text;
}

// The running version is 1.0.2 here, as the dialog text below shows. Comparison is by the read
// triple, so "V1.0.3" (read as 0.0.3) and "" (0.0.0) are not newer, while "1.0.10" beats 1.0.2 by
// number, not by text.
TEST(Version, NewerThanTheRunningOneByNumber) {
  for (const auto* newer : {"1.0.10", "1.1", "2", "1.0.3", "v1.0.3"}) {
    EXPECT_TRUE(is_newer_than_running(newer)) << newer;
  }
  for (const auto* not_newer : {"1.0.2", "v1.0.2", " 1.0.2 ", "1.0.1", "0.9.99", "V1.0.3", ""}) {
    EXPECT_FALSE(is_newer_than_running(not_newer)) << not_newer;
  }
}

// Object fields may come in any order; unknown fields, even a nested "version", are ignored;
// absent url and notes become empty. The array form is positional (version, url, notes) and may
// stop after the version.
TEST(ReleaseJson, ReadsObjectAndArrayForms) {
  struct Case {
    std::string_view body;
    Release expected;
  };
  const Case cases[] = {
      {R"({"version":"1.0.3","url":"https://x/y","notes":"n"})", {"1.0.3", "https://x/y", "n"}},
      {R"({"notes":"n","extra":{"version":1},"version":"2"} )", {"2", "", "n"}},
      {"\n{\"version\": \"1.0.3\"}\r\n\t", {"1.0.3", "", ""}},
      {R"(["1.0.3"])", {"1.0.3", "", ""}},
      {R"(["1.0.3","https://a","notes"])", {"1.0.3", "https://a", "notes"}},
  };
  for (const Case& c : cases) {
    const auto release = parse_release(c.body);
    ASSERT_TRUE(release) << c.body << ": " << release.error();
    EXPECT_EQ(*release, c.expected) << c.body;
  }
}

TEST(ReleaseJson, RefusesWithThePlace) {
  struct Case {
    std::string_view body;
    std::string_view error;
  };
  const Case cases[] = {
      {"{}", "missing field `version` at line 1 column 2"},
      {"{\n  \"url\": \"https://a\"\n}\n", "missing field `version` at line 3 column 1"},
      {R"({"version":3})", "invalid type: integer `3`, expected a string at line 1 column 13"},
      {R"({"version":null})", "invalid type: null, expected a string at line 1 column 16"},
      {R"({"version":"1","version":"2"})", "duplicate field `version` at line 1 column 29"},
      {"[]", "invalid length 0, expected struct Release with 3 elements at line 1 column 2"},
      {R"(["1","2","3","4"])",
       "invalid length 4, expected struct Release with 3 elements at line 1 column 17"},
      {R"("1.0.3")", "invalid type: string \"1.0.3\", expected struct Release at line 1 column 7"},
  };
  for (const Case& c : cases) {
    const auto release = parse_release(c.body);
    ASSERT_FALSE(release) << c.body;
    EXPECT_EQ(release.error(), c.error) << c.body;
  }
  // Syntax errors carry the reader's own place.
  for (const std::string_view body :
       {"", "{\"version\":\"1\"} x", "<html>", "{\"version\":\"1\""}) {
    const auto release = parse_release(body);
    ASSERT_FALSE(release) << body;
    EXPECT_NE(release.error().find("line 1, column"), std::string::npos) << release.error();
  }
}

// Keys follow the fields' order, not alphabetical order, and the quote inside the notes is
// escaped.
TEST(ReleaseJson, WrittenInFieldOrder) {
  EXPECT_EQ(release_json({"1.0.3", "https://a", "n\"b"}).dump(),
            R"({"version":"1.0.3","url":"https://a","notes":"n\"b"})");
}

// Any record that cannot be read gives an empty version: text that is not JSON, a non-string
// "asked", trailing text after the object, or empty input.
TEST(SeenRecord, ReadsAskedAndWritesCompact) {
  struct Case {
    std::string_view text;
    std::string_view asked;
  };
  const Case cases[] = {
      {R"({"asked":"1.0.3"})", "1.0.3"},
      {R"( {"other":1, "asked": "2"} )", "2"},
      {"{}", ""},
      {"not json", ""},
      {R"({"asked":3})", ""},
      {R"({"asked":"1"} trailing)", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_seen(c.text), c.asked) << c.text;
  EXPECT_EQ(seen_text("1.0.3"), R"({"asked":"1.0.3"})");
}

TEST(DownloadUrl, OnlyHttpsAddressesOfTheRelease) {
  struct Case {
    std::string_view url;
    std::string expected;
  };
  const std::string page = "https://orvane.app/#download";
  const Case cases[] = {
      {"https://dl.example/orvane-1.0.3.exe", "https://dl.example/orvane-1.0.3.exe"},
      {"https://", "https://"},
      {"http://dl.example/orvane.exe", page},
      {"HTTPS://dl.example/orvane.exe", page},
      {" https://dl.example", page},
      {"", page},
  };
  for (const Case& c : cases) EXPECT_EQ(download_url(c.url), c.expected) << c.url;
  EXPECT_EQ(update_feed_url(), "https://orvane.app/version.json");
}

// The notes are trimmed at both ends, and notes that are only whitespace leave out the notes block
// just as empty notes do. Inner line breaks are kept.
TEST(UpdateDialog, NotesBlockOnlyWithText) {
  const std::string_view closing =
      "\n\n새 설치파일을 받아서 실행하면 설정은 그대로 두고 업데이트돼요.";
  const std::string sentence = "Orvane 1.0.3 버전이 나왔어요. (지금 쓰는 버전 1.0.2)";
  EXPECT_EQ(update_dialog_message("1.0.3", " \n\t \n"), sentence + std::string(closing));
  EXPECT_EQ(update_dialog_message("1.0.3", ""), sentence + std::string(closing));
  EXPECT_EQ(update_dialog_message("1.0.3", "\n  Faster start.\nFixes.  \n"),
            sentence + "\n\nFaster start.\nFixes." + std::string(closing));

  const MessageDialog dialog = update_dialog("1.0.3", "");
  EXPECT_EQ(dialog.title, "Orvane 업데이트");
  EXPECT_EQ(dialog.accept_label, "받기");
  EXPECT_EQ(dialog.decline_label, "나중에");
}

// A code missing from the standard phrase table, 599 and 0 included, still gets its number,
// followed by "<unknown status code>".
TEST(HttpStatus, StandardPhraseOrUnknown) {
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(503), "503 Service Unavailable");
  EXPECT_EQ(http_status_text(100), "100 Continue");
  EXPECT_EQ(http_status_text(511), "511 Network Authentication Required");
  EXPECT_EQ(http_status_text(599), "599 <unknown status code>");
  EXPECT_EQ(http_status_text(0), "0 <unknown status code>");
}

}  // namespace
}  // namespace orvane

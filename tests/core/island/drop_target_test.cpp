/*
 * Drives DropTarget through scripted drag sequences on a FakeShell. It checks the effect each call
 * returns and the "file-drag" payloads sent to the island window. It then checks the helpers
 * behind those payloads: the JSON builder, lossy UTF-16 to UTF-8 conversion, and parsing of file
 * URLs and URI lists. Each drag case gets a fresh shell and target. The cases show that a drag
 * counts only if its enter step yields a file list, and that nothing stays stored once a sequence
 * ends.
 */
#include "core/island/drop_target.h"

#include <gtest/gtest.h>

#include "core/island/file_urls.h"
#include "core/text/utf16.h"
#include "fakes/fake_shell.h"

namespace orvane {
namespace {

using testing::FakeShell;
using Paths = std::vector<std::string>;

// One step of a drag as the window system reports it. For Enter and Drop,
// `data` is what the dragged data object yields at that moment.
struct Step {
  enum Kind { Enter, Over, Leave, Drop } kind;
  // Left unset, the step yields no file list, which is how a text-only drag appears. An empty
  // Paths is still a file list and is treated as one.
  DropPaths data = std::nullopt;
  // The effect the call should return. drag_leave returns nothing, so a Leave step's effect is
  // never checked.
  DropEffect effect = DropEffect::None;
};

TEST(DropTarget, DragSequences) {
  const Paths three{"C:\\Users\\me\\a.txt", "C:\\Users\\me\\b.png", "D:\\c"};
  // Copy is returned only while an enter has stored a file list. A drop reads the data again and
  // sends what it finds then; nullopt becomes an empty list. A leave sends an event only after a
  // stored enter. After a drop, Over answers None until a new enter brings files.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
  } cases[] = {
      {"three files dropped",
       {{Step::Enter, three, DropEffect::Copy},
        {Step::Over, {}, DropEffect::Copy},
        {Step::Over, {}, DropEffect::Copy},
        {Step::Drop, three, DropEffect::Copy}},
       {R"({"type":"enter","paths":["C:\\Users\\me\\a.txt","C:\\Users\\me\\b.png","D:\\c"]})",
        R"({"type":"drop","paths":["C:\\Users\\me\\a.txt","C:\\Users\\me\\b.png","D:\\c"]})"}},
      {"files in and out",
       {{Step::Enter, Paths{"/tmp/a"}, DropEffect::Copy}, {Step::Leave}, {Step::Over}},
       {R"({"type":"enter","paths":["/tmp/a"]})", R"({"type":"leave","paths":[]})"}},
      {"text only",
       {{Step::Enter, std::nullopt, DropEffect::None},
        {Step::Over, {}, DropEffect::None},
        {Step::Drop, Paths{"/tmp/a"}, DropEffect::None}},
       {}},
      {"text only, then gone", {{Step::Enter}, {Step::Leave}}, {}},
      {"an empty file list",
       {{Step::Enter, Paths{}, DropEffect::Copy},
        {Step::Over, {}, DropEffect::Copy},
        {Step::Drop, Paths{}, DropEffect::Copy}},
       {R"({"type":"enter","paths":[]})", R"({"type":"drop","paths":[]})"}},
      {"the list is read again at the drop",
       {{Step::Enter, Paths{"/old"}, DropEffect::Copy},
        {Step::Drop, Paths{"/new"}, DropEffect::Copy}},
       {R"({"type":"enter","paths":["/old"]})", R"({"type":"drop","paths":["/new"]})"}},
      {"the list is gone at the drop",
       {{Step::Enter, Paths{"/a"}, DropEffect::Copy}, {Step::Drop, std::nullopt, DropEffect::Copy}},
       {R"({"type":"enter","paths":["/a"]})", R"({"type":"drop","paths":[]})"}},
      {"a second drag after a drop",
       {{Step::Enter, Paths{"/a"}, DropEffect::Copy},
        {Step::Drop, Paths{"/a"}, DropEffect::Copy},
        {Step::Over, {}, DropEffect::None},
        {Step::Enter, std::nullopt, DropEffect::None},
        {Step::Leave}},
       {R"({"type":"enter","paths":["/a"]})", R"({"type":"drop","paths":["/a"]})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    DropTarget target(shell);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.kind) {
        case Step::Enter:
          EXPECT_EQ(target.drag_enter(step.data), step.effect) << "step " << i;
          break;
        case Step::Over:
          EXPECT_EQ(target.drag_over(), step.effect) << "step " << i;
          break;
        case Step::Leave:
          target.drag_leave();
          break;
        case Step::Drop:
          // drop takes a reader rather than the data, so it can decide whether to read at all.
          EXPECT_EQ(target.drop([&] { return step.data; }), step.effect) << "step " << i;
          break;
      }
    }
    std::vector<std::string> sent;
    for (const auto& event : shell.events) {
      EXPECT_EQ(event.name, "file-drag");
      EXPECT_EQ(event.target, EventTarget::window("island"));
      sent.push_back(event.payload);
    }
    EXPECT_EQ(sent, c.events);
    // Whether the sequence ends in a drop, a leave or a text-only drag, no paths remain stored.
    EXPECT_FALSE(target.has_paths());
  }
}

TEST(DropTarget, DropWithoutAStoredDragDoesNotReadTheData) {
  FakeShell shell;
  DropTarget target(shell);
  bool read = false;
  // The comma operator marks the reader as called before it returns a file list, so read shows
  // whether drop invoked it.
  EXPECT_EQ(target.drop([&] { return read = true, DropPaths(Paths{"/a"}); }), DropEffect::None);
  EXPECT_FALSE(read);
  EXPECT_TRUE(shell.events.empty());
}

TEST(FileDragPayload, InvalidUtf8InANameIsReplacedNotAnError) {
  // A byte that is not valid UTF-8 is replaced instead of failing the whole payload. Valid
  // multi-byte names pass unchanged.
  EXPECT_EQ(file_drag_json({"drop", {"/tmp/caf\xe9", "/tmp/한글"}}),
            "{\"type\":\"drop\",\"paths\":[\"/tmp/caf\xef\xbf\xbd\",\"/tmp/한글\"]}");
}

// A surrogate pair joins into one four-byte sequence. Every unpaired surrogate, at the start,
// middle or end, becomes one replacement sequence. With two highs before a low, only the first
// high is replaced and the second pairs with the low. A low before a high leaves both unpaired.
TEST(Utf16, LossyConversion) {
  const struct {
    const char* name;
    std::u16string units;
    std::string expected;
  } cases[] = {
      {"empty", u"", ""},
      {"ascii path", u"C:\\a b\\c.txt", "C:\\a b\\c.txt"},
      {"two- and three-byte forms", u"\u00e9\u0800\uffff", "\xc3\xa9\xe0\xa0\x80\xef\xbf\xbf"},
      {"korean", u"문서.txt", "문서.txt"},
      {"pair joined", u"a\U0001F600b",
       "a\xf0\x9f\x98\x80"
       "b"},
      {"highest pair", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      {"lone high", std::u16string{u'a', char16_t(0xD83D), u'b'},
       "a\xef\xbf\xbd"
       "b"},
      {"lone low", std::u16string{char16_t(0xDE00), u'x'}, "\xef\xbf\xbdx"},
      {"high at the end", std::u16string{u'x', char16_t(0xD800)}, "x\xef\xbf\xbd"},
      {"two highs then low", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
       "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {"low then high", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
       "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_from_utf16_lossy(c.units), c.expected) << c.name;
  }
}

// The scheme matches in any case. The host must be empty or localhost in any case, and the path
// must be absolute. Escapes decode to UTF-8 bytes, and malformed or truncated escapes stay
// literal. An encoded NUL rejects the URL. The query and fragment are cut before decoding, so an
// encoded # survives in the name.
TEST(FileUrls, LocalPathsOnly) {
  const struct {
    const char* url;
    std::optional<std::string> expected;
  } cases[] = {
      {"file:///home/me/a.txt", "/home/me/a.txt"},
      {"FILE:///home/me/a.txt", "/home/me/a.txt"},
      {"file://localhost/etc/hosts", "/etc/hosts"},
      {"file://LocalHost/etc/hosts", "/etc/hosts"},
      {"file:/home/me/a", "/home/me/a"},
      {"file:///home/me/My%20Doc%C3%A9.pdf", "/home/me/My Docé.pdf"},
      {"file:///tmp/%ED%95%9C%EA%B8%80", "/tmp/한글"},
      {"file:///tmp/100%25", "/tmp/100%"},
      {"file:///tmp/50%", "/tmp/50%"},
      {"file:///tmp/%zz%4", "/tmp/%zz%4"},
      {"file:///tmp/a%23b?query#frag", "/tmp/a#b"},
      {"file:///", "/"},
      {"file://server/share/a", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:relative/a", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"https://example.com/a.png", std::nullopt},
      {"/home/me/a.txt", std::nullopt},
      {"fileX:///a", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local_path_from_file_url(c.url), c.expected) << c.url;
  }
}

// uri_list_entries accepts CRLF or LF, trims spaces, and drops comment and blank lines while
// keeping every URL. The file_list helpers keep only local paths, in order, and give nullopt
// rather than an empty list when none is left.
TEST(FileUrls, UriListGivesLocalFilesInOrderOrNothing) {
  EXPECT_EQ(uri_list_entries("# comment\r\nfile:///a\r\n\r\n  https://x/y \nfile:///b"),
            (Paths{"file:///a", "https://x/y", "file:///b"}));
  EXPECT_EQ(file_list_from_uri_list("file:///a\r\nhttps://x/y\r\nfile:///b%20c\r\n"),
            DropPaths(Paths{"/a", "/b c"}));
  EXPECT_EQ(file_list_from_uri_list("https://x/y\r\n"), std::nullopt);
  EXPECT_EQ(file_list_from_uri_list(""), std::nullopt);
  EXPECT_EQ(file_list_from_urls({"file:///a", "mailto:me@x"}), DropPaths(Paths{"/a"}));
  EXPECT_EQ(file_list_from_urls({}), std::nullopt);
}

}  // namespace
}  // namespace orvane

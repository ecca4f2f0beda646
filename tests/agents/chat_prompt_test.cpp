/*
 * Tests build_chat_prompt by comparing whole prompts byte for byte, and prompt_files by how files
 * on disk end up in the ChatGpt prompt. The table fixes the order of a fresh prompt's blocks:
 * system prompt, context, recent history, file list, query. A resumed prompt keeps only the file
 * list and the query. The fixture writes real files into a temporary folder, so that size, type
 * and readability decide what is inlined.
 */
#include "agents/chat/chat_prompt.h"

#include <gtest/gtest.h>

#include "agents/system_prompt.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Positional ChatTurn fields: role, content, provider, files; a user turn has no provider.
ChatTurn user(std::string content, std::vector<std::string> files = {}) {
  return ChatTurn{"user", std::move(content), std::nullopt, std::move(files)};
}
ChatTurn assistant(std::string content, std::optional<std::string> provider) {
  return ChatTurn{"assistant", std::move(content), std::move(provider), {}};
}

// User turns labelled "turn 1" up to "turn count", for checking which of them survive.
std::vector<ChatTurn> numbered_turns(int count) {
  std::vector<ChatTurn> turns;
  for (int i = 1; i <= count; ++i) turns.push_back(user("turn " + std::to_string(i)));
  return turns;
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Fixed texts the prompt puts around the history, and after the path list for agents that read the
// files themselves.
constexpr std::string_view HISTORY_HEAD = "Earlier in this conversation (for context):\n";
constexpr std::string_view HISTORY_TAIL = "\nNew message:\n";
constexpr std::string_view READ_FILES =
    "Read every one of these files with your file viewing tool before answering, and base your "
    "answer on their contents.\n\n";

// Each case: the inputs of one prompt and the whole text expected, byte for byte.
TEST(BuildChatPrompt, JoinsItsBlocksInOrder) {
  const ChatContext window{"Code", "main.rs", std::nullopt};
  // window has no URL and prints none; page adds its URL to the context line.
  const ChatContext page{"Browser", "Docs", "https://example.com/a"};
  const std::vector<PromptFile> two_files = {{"a.txt", "/in/a.txt", std::nullopt},
                                             {"b c.pdf", "/in/b c.pdf", std::nullopt}};
  const std::string korean_2500 = repeated("\xEA\xB0\x80", 2500);  // 가 x 2500
  // 2,500 three-byte characters are 7,500 bytes; the expected history keeps 2,000 of them, which
  // is 6,000 bytes.
  const std::string korean_2000 = repeated("\xEA\xB0\x80", 2000);
  const struct {
    const char* what;
    // fresh=false drops the system prompt, context and history; in the first row the query comes
    // back untouched, blanks and line feed included.
    bool fresh;
    // Claude and Search get no system prompt in the text; Cursor and Copilot get theirs and a
    // blank line, even before an empty query.
    Provider provider;
    std::optional<ChatContext> context;
    // Only the last six turns are kept, so ten give turns 5 to 10, and each turn is cut to 2,000
    // characters.
    std::vector<ChatTurn> history;
    // Files give the numbered path list and READ_FILES before the query, fresh or resumed.
    std::vector<PromptFile> files;
    std::string query;
    std::string expected;
  } cases[] = {
      {"a resumed claude question without files is the bare query",
       false,
       Provider::Claude,
       window,
       numbered_turns(2),
       {},
       " hello \n",
       " hello \n"},
      {"a fresh cursor question is the system prompt and the query",
       true,
       Provider::Cursor,
       std::nullopt,
       {},
       {},
       "hi",
       system_prompt(Provider::Cursor) + "\n\nhi"},
      {"an empty query is not refused",
       true,
       Provider::Copilot,
       std::nullopt,
       {},
       {},
       "",
       system_prompt(Provider::Copilot) + "\n\n"},
      {"claude and search get no system prompt in the text",
       true,
       Provider::Search,
       window,
       {},
       {},
       "q",
       "Context \u2014 App: Code, Window: main.rs\n\nq"},
      {"a context with its url",
       true,
       Provider::Claude,
       page,
       {},
       {},
       "q",
       "Context \u2014 App: Browser, Window: Docs, URL: https://example.com/a\n\nq"},
      {"three turns are all kept",
       true,
       Provider::Claude,
       std::nullopt,
       numbered_turns(3),
       {},
       "q",
       std::string(HISTORY_HEAD) + "User: turn 1\nUser: turn 2\nUser: turn 3\n" +
           std::string(HISTORY_TAIL) + "q"},
      {"ten turns give turns 5 to 10",
       true,
       Provider::Claude,
       std::nullopt,
       numbered_turns(10),
       {},
       "q",
       std::string(HISTORY_HEAD) +
           "User: turn 5\nUser: turn 6\nUser: turn 7\nUser: turn 8\nUser: turn 9\nUser: turn "
           "10\n" +
           std::string(HISTORY_TAIL) + "q"},
      {"who speaks: exactly user, else the provider even when empty, else Assistant",
       true,
       Provider::Claude,
       std::nullopt,
       {ChatTurn{"User", "capital", std::nullopt, {}}, assistant("from codex", "ChatGPT"),
        assistant("blank name", ""), assistant("nameless", std::nullopt)},
       {},
       "q",
       std::string(HISTORY_HEAD) +
           "Assistant: capital\nChatGPT: from codex\n: blank name\nAssistant: nameless\n" +
           std::string(HISTORY_TAIL) + "q"},
      {"a turn's files follow it",
       true,
       Provider::Claude,
       std::nullopt,
       {user("see these", {"/in/a.txt", "/in/b.txt"}), assistant("ok", "Claude")},
       {},
       "q",
       std::string(HISTORY_HEAD) +
           "User: see these\n(attached files: /in/a.txt, /in/b.txt)\nClaude: ok\n" +
           std::string(HISTORY_TAIL) + "q"},
      {"a turn is cut to 2,000 characters, not bytes",
       true,
       Provider::Claude,
       std::nullopt,
       {user(korean_2500)},
       {},
       "q",
       std::string(HISTORY_HEAD) + "User: " + korean_2000 + "\n" + std::string(HISTORY_TAIL) + "q"},
      {"all fresh blocks in order",
       true,
       Provider::Cursor,
       window,
       {user("before")},
       two_files,
       "q",
       system_prompt(Provider::Cursor) + "\n\nContext \u2014 App: Code, Window: main.rs\n\n" +
           std::string(HISTORY_HEAD) + "User: before\n" + std::string(HISTORY_TAIL) +
           "The user attached 2 file(s) to this message:\n1. /in/a.txt\n2. /in/b c.pdf\n" +
           std::string(READ_FILES) + "q"},
      {"a resumed question still names its files",
       false,
       Provider::Claude,
       window,
       {user("before")},
       two_files,
       "q",
       "The user attached 2 file(s) to this message:\n1. /in/a.txt\n2. /in/b c.pdf\n" +
           std::string(READ_FILES) + "q"},
  };
  for (const auto& c : cases) {
    // c.what names the failing row.
    EXPECT_EQ(build_chat_prompt(c.fresh, c.provider, c.context, c.history, c.files, c.query),
              c.expected)
        << c.what;
  }
}

// The prompt as "chatgpt" gets it for files on disk, resumed so that only
// the file block and the query are left.
std::string chatgpt_prompt(const std::vector<ChatFile>& files) {
  // Only ChatGpt has its files read into the prompt; the other providers are checked in the last
  // test.
  const auto read = prompt_files(Provider::ChatGpt, files);
  return build_chat_prompt(false, Provider::ChatGpt, std::nullopt, {}, read, "q");
}

std::string file_list(const std::vector<ChatFile>& files) {
  // ChatGpt's closing line differs from READ_FILES, because the contents follow in the prompt.
  std::string list =
      "The user attached " + std::to_string(files.size()) + " file(s) to this message:\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    list += std::to_string(i + 1) + ". " + files[i].path + "\n";
  }
  return list + "Their contents are below; answer based on them.\n";
}

std::string inlined(const ChatFile& file, const std::string& content) {
  // An inlined file: its path as an attribute, then its whole content between line feeds.
  return "<file path=\"" + file.path + "\">\n" + content + "\n</file>\n";
}

std::string left_out(const ChatFile& file) {
  // A file that cannot be inlined is named by its display name, not by its path.
  return file.name + ": its content could not be included.\n";
}

class ChatGptFiles : public ::testing::Test {
 protected:
  // Writes the content to a file in this test's own temporary folder and returns its name and full
  // path.
  ChatFile file(const std::string& name, const std::string& content) {
    const fs::path path = dir.path() / name;
    write_file(path, content);
    return ChatFile{name, path.string()};
  }
  testing::TempDir dir;
};

TEST_F(ChatGptFiles, InlinesSmallTextFilesWhole) {
  // A file of exactly INLINE_FILE_BYTES is inlined; with one byte more it is left out.
  const std::string exactly(INLINE_FILE_BYTES, 'a');
  const std::vector<ChatFile> files = {file("limit.txt", exactly),
                                       file("over.txt", exactly + "b"),
                                       file("photo.PNG", "not really a picture"),
                                       file("bytes.bin",
                                            "abc\xFF"
                                            "def"),
                                       {"gone.txt", (dir.path() / "gone.txt").string()},
                                       {"folder", dir.path().string()},
                                       file("small.md", "# notes\n")};
  // Trace: the list names all seven paths; then limit.txt is inlined and over.txt left out;
  // photo.PNG is noted as an image whatever its bytes, so an upper-case extension counts;
  // bytes.bin with its 0xFF byte, the missing file and the folder are left out; small.md is
  // inlined; all in the given order, with a blank line before the query.
  EXPECT_EQ(chatgpt_prompt(files), file_list(files) + inlined(files[0], exactly) +
                                       left_out(files[1]) + "photo.PNG: an image, attached.\n" +
                                       left_out(files[3]) + left_out(files[4]) +
                                       left_out(files[5]) + inlined(files[6], "# notes\n") + "\nq");
}

TEST_F(ChatGptFiles, AFileBeyondTheBudgetLeavesRoomForSmallerOnes) {
  const std::string big(90'000, 'x');
  std::vector<ChatFile> files;
  for (int i = 1; i <= 5; ++i) files.push_back(file("part" + std::to_string(i) + ".txt", big));
  files.push_back(file("tail.txt", std::string(40'000, 'y')));
  std::string expected = file_list(files);
  // Four 90,000-byte files fit; the fifth would pass the budget and is left out, yet the
  // 40,000-byte tail after it is still inlined, so one oversized file does not end the list.
  for (int i = 0; i < 4; ++i) expected += inlined(files[i], big);  // 360,000 bytes
  expected += left_out(files[4]) + inlined(files[5], std::string(40'000, 'y')) + "\nq";
  EXPECT_EQ(chatgpt_prompt(files), expected);
}

TEST_F(ChatGptFiles, OtherAgentsGetOnlyThePathsAndNothingIsRead) {
  const std::vector<ChatFile> files = {file("notes.txt", "secret notes")};
  // For each other provider the file keeps no content, so nothing is read, and the prompt lists
  // only its path with READ_FILES.
  for (const Provider provider :
       {Provider::Claude, Provider::Search, Provider::Cursor, Provider::Copilot}) {
    const auto read = prompt_files(provider, files);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0].content.has_value());
    EXPECT_EQ(build_chat_prompt(false, provider, std::nullopt, {}, read, "q"),
              "The user attached 1 file(s) to this message:\n1. " + files[0].path + "\n" +
                  std::string(READ_FILES) + "q");
  }
}

}  // namespace
}  // namespace orvane

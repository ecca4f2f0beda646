/*
 * Tests for the settings record: its pretty and compact JSON writers, the number formatter they
 * share, the readers that take text or an nlohmann value, and the load and write calls on the
 * settings file. The writers are compared byte for byte with reference files. The readers are run
 * against a table of inputs, each failure matched by a piece of its message. Round trips and
 * random inputs check that what one side writes the other reads back. File tests run inside
 * temporary data folders, so `settings_path()` points into them.
 */
#include "core/settings/settings.h"

#include <random>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/text/json_number.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

using testing::read_file;

// Every field differs from the defaults, so a round trip or a file comparison shows any field that
// is dropped or swapped.
Settings custom_settings() {
  Settings s;
  s.soundEnabled = false;
  // A value this small is written in exponent form. The number table below switches to exponents
  // from 1e-6 down.
  s.soundVolume = 1e-7;
  s.autoCloseInterval = 30;
  s.absenceInterval = 12.5;
  s.activeIntegrations = {};
  // Non-ASCII text with a quote, a backslash and a newline, so the written file must escape all
  // three.
  s.screen = "두 번째 \"화면\"\\\n";
  s.autostart = true;
  s.model = "claude-sonnet-5";
  s.setupDone = true;
  // Given out of key order on purpose. The compact test below expects the written object in key
  // order.
  s.connections = {{"cursor", "off"}, {"claude", "app"}, {"chatgpt", "web"}};
  s.checkUpdates = false;
  return s;
}

TEST(SettingsWriter, PrettyFormMatchesTheFilesByteForByte) {
  EXPECT_EQ(settings_to_pretty(default_settings()),
            read_file(ORVANE_TEST_DATA "/settings-default.json"));
  EXPECT_EQ(settings_to_pretty(custom_settings()),
            read_file(ORVANE_TEST_DATA "/settings-custom.json"));
}

// Whole numbers keep a ".0" (15 becomes "15.0"), and an empty connections map is written as {}.
TEST(SettingsWriter, CompactFormHasNoBlanks) {
  EXPECT_EQ(settings_to_compact(default_settings()),
            R"({"soundEnabled":true,"soundVolume":0.12,"autoCloseInterval":15.0,)"
            R"("absenceInterval":180.0,"activeIntegrations":["integration_resend",)"
            R"("integration_n8n","integration_vercel","integration_github"],"screen":"primary",)"
            R"("autostart":false,"model":"claude-opus-5","setupDone":false,"connections":{},)"
            R"("checkUpdates":true})");
  Settings s;
  s.connections = {{"cursor", "off"}, {"claude", "app"}};
  const std::string compact = settings_to_compact(s);
  // Keys come out sorted, "claude" before "cursor", whatever order they were given in.
  EXPECT_NE(compact.find(R"("connections":{"claude":"app","cursor":"off"})"), std::string::npos);
}

// Integers are written in full up to 1e15 and as exponents from 1e16. Small values are decimals
// down to 1e-5 and exponents from 1e-6. The strtod check proves each text reads back to the same
// double, though it cannot tell -0.0 from 0.0; the text comparison does.
TEST(SettingsWriter, NumbersInShortestRoundTripForm) {
  const std::pair<double, const char*> cases[] = {
      {15, "15.0"},       {0.12, "0.12"},     {0, "0.0"},
      {-0.0, "-0.0"},     {30, "30.0"},       {1e15, "1000000000000000.0"},
      {1e16, "1e16"},     {1.5e16, "1.5e16"}, {123456.789, "123456.789"},
      {0.001, "0.001"},   {1e-5, "0.00001"},  {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"}, {-2.5, "-2.5"},     {0.1 + 0.2, "0.30000000000000004"},
      {1e300, "1e300"},   {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(format_json_number(value), text) << value;
    EXPECT_EQ(std::strtod(format_json_number(value).c_str(), nullptr), value);
  }
}

// `error` is a piece that the reader's message must contain, not the whole message.
struct ReadCase {
  const char* name;
  std::string text;
  std::string error;  // empty: the read succeeds
};

TEST(SettingsReader, TableOfInputs) {
  // The seven fields a record must have. The four later ones (model, setupDone, connections,
  // checkUpdates) may be left out.
  const std::string seven =
      R"("soundEnabled":true,"soundVolume":0.5,"autoCloseInterval":10,"absenceInterval":200,)"
      R"("activeIntegrations":[],"screen":"cursor","autostart":false)";
  // Taken together, the rows show the rules. The first absent required field is named. Null,
  // strings and integers are not taken for other types. A repeated known key fails while a
  // repeated unknown key is ignored. Keys match by exact case. Only whitespace may surround the
  // value. The array form is positional, with 7 to 11 elements.
  const ReadCase cases[] = {
      {"empty object", "{}", "missing field `soundEnabled`"},
      {"seven keys", "{" + seven + "}", ""},
      {"surrounding whitespace", " \t\r\n{" + seven + "}\n\t ", ""},
      {"model null", "{" + seven + R"(,"model":null})", "invalid type: null"},
      {"duplicate field", "{" + seven + R"(,"screen":"primary"})", "duplicate field `screen`"},
      {"duplicate unknown key is fine", "{" + seven + R"(,"x":1,"x":[{}]})", ""},
      {"unknown key", "{" + seven + R"(,"Screen":5})", ""},
      {"missing later required", R"({"soundEnabled":true,"soundVolume":0.5})",
       "missing field `autoCloseInterval`"},
      {"byte-order mark", "\xEF\xBB\xBF{" + seven + "}", "expected"},
      {"text after value", "{" + seven + "} x", "parse error"},
      {"second value", "{" + seven + "}{}", "parse error"},
      {"NUL after the value", "{" + seven + "}" + std::string(1, '\0'), "NUL"},
      {"string is no bool", R"({"soundEnabled":"true"})", "invalid type"},
      {"integer is no bool", R"({"soundEnabled":1})", "invalid type"},
      {"list of numbers",
       "{" + seven.substr(0, seven.find("\"activeIntegrations\"")) +
           R"("activeIntegrations":[1],"screen":"a","autostart":true})",
       "invalid type"},
      {"connection value number", "{" + seven + R"(,"connections":{"claude":1}})", "invalid type"},
      {"array form", R"([true, 0.5, 10, 200, [], "cursor", false])", ""},
      {"array of eleven", R"([true,0.5,10,200,[],"cursor",false,"m",true,{},false])", ""},
      {"short array", R"([true, 0.5, 10, 200, [], "cursor"])",
       "invalid length 6, expected struct Settings with 11 elements"},
      {"long array", R"([true,0.5,10,200,[],"cursor",false,"m",true,{},false,1])",
       "invalid length 12"},
      {"a string", R"("settings")", "expected"},
      {"nothing", "  ", "EOF"},
      {"invalid utf-8 in a string", "{" + seven + ",\"model\":\"\xFF\"}", "parse error"},
      {"huge number", R"({"soundEnabled":true,"soundVolume":1e400})", "overflow"},
      {"comment", "{" + seven + "/* no */}", "parse error"},
  };
  // A row that should pass prints its error if it fails; a row that should fail must fail and
  // contain the expected piece.
  for (const auto& c : cases) {
    const auto result = parse_settings(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error();
    } else {
      // ASSERT, so that `error()` is only read from a result that failed.
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_NE(result.error().find(c.error), std::string::npos)
          << c.name << ": " << result.error();
    }
  }
}

// Integers in the text are kept as doubles, so 10 is written back as "10.0".
TEST(SettingsReader, DefaultsOfTheLaterFieldsAndNumbersAsDoubles) {
  const auto seven = parse_settings(R"([true, 0.5, 10, 200, [], "cursor", false])");
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->model, "claude-opus-5");
  EXPECT_FALSE(seven->setupDone);
  EXPECT_TRUE(seven->connections.empty());
  EXPECT_TRUE(seven->checkUpdates);
  EXPECT_EQ(seven->autoCloseInterval, 10.0);
  EXPECT_EQ(seven->screen, "cursor");
  EXPECT_NE(settings_to_pretty(*seven).find("\"autoCloseInterval\": 10.0,"), std::string::npos);
}

// Inside connections a repeated key keeps its last value, unlike a repeated top-level field, which
// fails.
TEST(SettingsReader, ConnectionsKeepTheLastOfARepeatedKey) {
  const auto s = parse_settings(
      R"({"soundEnabled":true,"soundVolume":0.5,"autoCloseInterval":10,"absenceInterval":200,)"
      R"("activeIntegrations":["a"],"screen":"elsewhere","autostart":false,)"
      R"("connections":{"claude":"app","claude":"telepathy"}})");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->connections.at("claude"), "telepathy");
  EXPECT_EQ(s->screen, "elsewhere");
}

TEST(SettingsReader, NestingIsBoundedAt128Levels) {
  // The outer object is level 1 and "deep" adds levels-1 nested arrays. nested(128) gives 127
  // brackets inside the object: 128 levels in all.
  auto nested = [](int levels) {
    return R"({"soundEnabled":true,"soundVolume":0.5,"autoCloseInterval":10,"absenceInterval":1,)"
           R"("activeIntegrations":[],"screen":"p","autostart":false,"deep":)" +
           std::string(static_cast<size_t>(levels - 1), '[') +
           std::string(static_cast<size_t>(levels - 1), ']') + "}";
  };
  EXPECT_TRUE(parse_settings(nested(128)));
  const auto too_deep = parse_settings(nested(129));
  ASSERT_FALSE(too_deep);
  EXPECT_NE(too_deep.error().find("recursion"), std::string::npos);
}

TEST(SettingsReader, ValueReaderBoundsNestingLikeTheTextReader) {
  // A value nested far past any stack's depth, built without recursion.
  auto nested = [](int levels) {
    // Starts from a complete record, so only the depth of "deep" can make it fail.
    auto value = nlohmann::json::parse(settings_to_compact(default_settings()));
    nlohmann::json* inner = &value["deep"];
    for (int level = 1; level < levels; ++level)
      inner = &(*inner = nlohmann::json::array()).emplace_back();
    return value;
  };
  EXPECT_TRUE(deserialize_settings(nested(128)));
  // 100000 levels checks that the value reader refuses the depth itself, rather than walking it by
  // recursion.
  for (const int levels : {129, 100000}) {
    const auto too_deep = deserialize_settings(nested(levels));
    ASSERT_FALSE(too_deep) << levels;
    EXPECT_EQ(too_deep.error(), "recursion limit exceeded") << levels;
  }
}

TEST(SettingsReader, RoundTripsEveryWrittenForm) {
  for (const Settings& s : {default_settings(), custom_settings()}) {
    const auto pretty = parse_settings(settings_to_pretty(s));
    ASSERT_TRUE(pretty) << pretty.error();
    EXPECT_EQ(*pretty, s);
    const auto compact = parse_settings(settings_to_compact(s));
    ASSERT_TRUE(compact) << compact.error();
    EXPECT_EQ(*compact, s);
  }
}

// The same field rules apply to a parsed value as to text: a missing or null field fails, as does
// a non-object.
TEST(SettingsReader, ValueReaderFollowsTheSameRules) {
  auto value = nlohmann::json::parse(settings_to_compact(custom_settings()));
  EXPECT_EQ(deserialize_settings(value).value(), custom_settings());
  value.erase("autostart");
  EXPECT_EQ(deserialize_settings(value).error(), "missing field `autostart`");
  value["autostart"] = nullptr;
  EXPECT_FALSE(deserialize_settings(value));
  EXPECT_FALSE(deserialize_settings(nlohmann::json("text")));
  // An ordered_json value in array form is taken too, and its integer 1 becomes the double 1.0.
  EXPECT_EQ(deserialize_settings(nlohmann::ordered_json::parse("[true,1,2,3,[],\"p\",false]"))
                ->soundVolume,
            1.0);
}

TEST(SettingsReader, ArbitraryBytesGiveARecordOrAnError) {
  // A fixed seed makes every run see the same 20000 inputs.
  std::mt19937 random(20261216);
  const std::string valid = settings_to_pretty(custom_settings());
  const std::string alphabet = "{}[]\",:0123456789.eE+-truefalsn \t\n\\u\xC3\xA9\xFF";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      text = valid;  // a valid file with a few bytes changed, cut or added
      const int edits = 1 + static_cast<int>(random() % 4);
      // The empty check guards `% text.size()`, since erasures can empty the text.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        // Each edit overwrites a byte, erases 1 to 8 bytes, or inserts one character from the
        // alphabet.
        const size_t at = random() % text.size();
        switch (random() % 3) {
          case 0:
            text[at] = static_cast<char>(random() % 256);
            break;
          case 1:
            text.erase(at, 1 + random() % 8);
            break;
          default:
            text.insert(at, 1, alphabet[random() % alphabet.size()]);
        }
      }
    } else {
      // Odd rounds build 0 to 63 characters from the alphabet, which mixes JSON syntax with a few
      // non-ASCII bytes.
      const size_t length = random() % 64;
      for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    }
    const auto result = parse_settings(text);
    if (result) {
      // Whatever is accepted must write out to text that is accepted again. A rejection must carry
      // a message.
      EXPECT_TRUE(parse_settings(settings_to_pretty(*result)));
    } else {
      EXPECT_FALSE(result.error().empty());
    }
  }
}

// Each test gets its own temporary roaming and local folders, which `settings_path()` resolves
// into.
class SettingsFile : public ::testing::Test {
 protected:
  testing::DataFolders folders;
};

// An absent file, "{}" (missing required fields) and a file cut in half all load as the defaults.
TEST_F(SettingsFile, LoadFallsBackToTheDefaults) {
  EXPECT_EQ(load_settings(), default_settings());  // no file
  testing::write_file(settings_path(), "{}");
  EXPECT_EQ(load_settings(), default_settings());
  testing::write_file(settings_path(), read_file(ORVANE_TEST_DATA "/settings-custom.json"));
  EXPECT_EQ(load_settings(), custom_settings());
  const std::string cut = read_file(ORVANE_TEST_DATA "/settings-custom.json");
  testing::write_file(settings_path(), cut.substr(0, cut.size() / 2));
  EXPECT_EQ(load_settings(), default_settings());
  // A failed read leaves the file alone.
  EXPECT_EQ(read_file(settings_path()), cut.substr(0, cut.size() / 2));
}

// A symbolic link to a regular file is followed. A directory, a FIFO, a link to an endless device
// and an oversized file all load as the defaults.
TEST_F(SettingsFile, LoadReadsOnlyARegularFileOfAFileSize) {
  const auto path = settings_path();
  const std::string custom = read_file(ORVANE_TEST_DATA "/settings-custom.json");
  std::filesystem::create_directories(path.parent_path());
  // A link to a good file is read through.
  testing::write_file(path.parent_path() / "real.json", custom);
  std::filesystem::create_symlink("real.json", path);
  EXPECT_EQ(load_settings(), custom_settings());
  std::filesystem::remove(path);
  // Each of these would stop, hang or fill the memory of a start: defaults.
  std::filesystem::create_directory(path);
  EXPECT_EQ(load_settings(), default_settings());
  std::filesystem::remove(path);
  // ASSERT, since the check after it means nothing unless the FIFO exists.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(load_settings(), default_settings());
  std::filesystem::remove(path);
  std::filesystem::create_symlink("/dev/zero", path);
  EXPECT_EQ(load_settings(), default_settings());
  std::filesystem::remove(path);
  // A valid record padded with blanks past any real settings file's size.
  testing::write_file(path, custom + std::string(2 * 1024 * 1024, ' '));
  EXPECT_EQ(load_settings(), default_settings());
}

TEST_F(SettingsFile, WriteReplacesTheFileAndLeavesNoTemporary) {
  // The second write must replace the first file's content.
  ASSERT_TRUE(write_settings(default_settings()));
  ASSERT_TRUE(write_settings(custom_settings()));
  EXPECT_EQ(read_file(settings_path()), read_file(ORVANE_TEST_DATA "/settings-custom.json"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(folders.roaming() / "Orvane")) {
    ++entries;
  }
  // Only the settings file is left in the folder after two writes.
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsFile, WriteReportsAFolderThatCannotBeMade) {
  // A file stands where the roaming folder should be, so the settings folder cannot be created.
  testing::write_file(folders.roaming(), "a file where the folder should be");
  const auto written = write_settings(default_settings());
  EXPECT_FALSE(written);
}

// Returns the field's position in the written order: soundEnabled 0, connections 9, checkUpdates
// 10. Case, a trailing space and the empty key all miss.
TEST(SettingsField, ExactKeysOnly) {
  EXPECT_EQ(settings_field("soundEnabled"), 0);
  EXPECT_EQ(settings_field("checkUpdates"), 10);
  EXPECT_EQ(settings_field("connections"), 9);
  EXPECT_FALSE(settings_field("SoundEnabled"));
  EXPECT_FALSE(settings_field("model "));
  EXPECT_FALSE(settings_field(""));
}

}  // namespace
}  // namespace orvane

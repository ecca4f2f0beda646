#include "core/text/json_builder.h"

#include <string>

#include <gtest/gtest.h>

#include "core/text/json_parse.h"
#include "core/text/json_repeats.h"

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

// An object of `count` keys "k0".. in order, then `repeats` of them again with
// new values, nested one level down under "inner" as well.
std::string object_text(int count, int repeats) {
  std::string members;
  for (int i = 0; i < count; ++i)
    members += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  for (int i = 0; i < repeats; ++i) {
    members += "\"k" + std::to_string(i * 7 % count) + "\":\"again " + std::to_string(i) + "\",";
  }
  return "{" + members + "\"inner\":{" + members + "\"end\":true},\"k0\":[1,{\"k0\":1,\"k0\":2}]}";
}

// A repeated key keeps its later value in the place of its first, exactly as
// the library's own reader does, below and above the size where an index
// takes over.
TEST(JsonBuilder, LastWinsMatchesTheLibrarysReader) {
  for (const int count : {1, 5, 15, 16, 17, 300}) {
    SCOPED_TRACE(count);
    const std::string text = object_text(count, 40);
    const auto read = parse_json(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dump(), Json::parse(text).dump());
  }
  EXPECT_EQ(parse_json("{\"a\":1,"), std::nullopt);
  EXPECT_EQ(parse_json("[1] 2"), std::nullopt);
  EXPECT_EQ(parse_json("\"x\"")->get<std::string>(), "x");
}

// The page's arguments: the outermost object keeps the last value, an inner
// one keeps each repeat for a record reader to refuse.
TEST(JsonBuilder, ArgumentsKeepInnerRepeatsAtAnySize) {
  const std::string text = object_text(300, 40);
  const auto read = parse_json_keeping_repeats(text);
  ASSERT_TRUE(read);
  const Json reference = Json::parse(text);
  EXPECT_EQ(read->size(), reference.size());
  EXPECT_EQ((*read)["k7"], "again 1");
  EXPECT_EQ((*read)["inner"].size(), 300u + 40u + 1u);
}

}  // namespace
}  // namespace orvane

/*
 * Checks that file_dialog_options reads title, multiple and directory from JSON and keeps each
 * default when a field is missing, has the wrong type or is null, or when the input is not an
 * object or not JSON.
 */
#include <gtest/gtest.h>

#include "shell/page_bridge.h"

namespace orvane {
namespace {

TEST(FileDialogOptions, FieldsOfAnotherTypeKeepTheirDefaults) {
  struct Case {
    const char* json;
    std::string title;
    bool multiple;
    bool directory;
  };
  const Case cases[] = {
      {R"({"title":"Pick","multiple":true})", "Pick", true, false},
      {R"({"directory":true})", "", false, true},
      {R"({"title":5,"multiple":"yes","directory":1})", "", false, false},
      {R"({"title":null,"multiple":null})", "", false, false},
      {"[1,2]", "", false, false},
      {"not json", "", false, false},
  };
  for (const Case& c : cases) {
    const FileDialogOptions options = file_dialog_options(c.json);
    EXPECT_EQ(options.title, c.title) << c.json;
    EXPECT_EQ(options.multiple, c.multiple) << c.json;
    EXPECT_EQ(options.directory, c.directory) << c.json;
  }
}

}  // namespace
}  // namespace orvane

/*
 * Checks that parse_process_stat reads a /proc/<pid>/stat style line from after the parenthesised
 * name, and that it refuses lines that are not one.
 */
#include "core/system/process_stat.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Thirty more fields and the newline are appended, so that each case has the full length of a real
// record.
constexpr std::string_view TAIL =
    " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n";

TEST(ProcessStat, ReadsTheFieldsPastTheName) {
  // The second name contains ") " itself, so the fields have to be sought after the last closing
  // parenthesis, where Z stands.
  const struct {
    const char* name;
    std::string line;
    char state;
  } cases[] = {
      {"plain", "42 (sleep) S 7 40 30 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 987654 123", 'S'},
      {"a name with blanks and parentheses",
       "42 (a ) b (c) Z 7 40 30 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 987654 123", 'Z'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stat = parse_process_stat(c.line + std::string(TAIL));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->state, c.state);
    EXPECT_EQ(stat->parent, 7);
    EXPECT_EQ(stat->group, 40);
    EXPECT_EQ(stat->session, 30);
    EXPECT_EQ(stat->start_ticks, 987654u);
  }
}

// Refused: an empty line, a line with no parentheses, one cut off after the session, and one with
// a non-number where the eighteenth field stands.
TEST(ProcessStat, RefusesWhatIsNoStatLine) {
  for (const std::string_view line : {"", "42 sleep S 7", "42 (sleep) S 7 40 30",
                                      "42 (sleep) S 7 40 30 0 -1 1 2 3 4 5 6 7 8 9 x"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parse_process_stat(line));
  }
}

}  // namespace
}  // namespace orvane

#include "core/system/environment.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/temp_env.h"

namespace orvane {
namespace {

std::optional<std::string> in_snapshot(std::string_view name) {
  const std::string prefix = std::string(name) + "=";
  const auto entries = environment_snapshot();
  const auto found = std::ranges::find_if(
      entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
  if (found == entries.end()) return std::nullopt;
  return found->substr(prefix.size());
}

// What the program sets for its own engine stays with it: a child gets the
// user's value, or none where the user set none, however often it changes.
TEST(Environment, TheProgramsOwnSettingsStayWithIt) {
  testing::ScopedEnv env;
  env.set("ORVANE_TEST_USERS_FLAGS", "--users-own");
  env.unset("ORVANE_TEST_UNSET_BY_USER");
  set_own_env_var("ORVANE_TEST_USERS_FLAGS", "--users-own --program's");
  set_own_env_var("ORVANE_TEST_USERS_FLAGS", "--users-own --program's --more");
  set_own_env_var("ORVANE_TEST_UNSET_BY_USER", "1");
  set_env_var("ORVANE_TEST_FOR_CHILDREN", "children's");

  EXPECT_EQ(env_var("ORVANE_TEST_USERS_FLAGS"), "--users-own --program's --more");
  EXPECT_EQ(env_var("ORVANE_TEST_UNSET_BY_USER"), "1");
  EXPECT_EQ(in_snapshot("ORVANE_TEST_USERS_FLAGS"), "--users-own");
  EXPECT_EQ(in_snapshot("ORVANE_TEST_UNSET_BY_USER"), std::nullopt);
  EXPECT_EQ(in_snapshot("ORVANE_TEST_FOR_CHILDREN"), "children's");
  const auto entries = environment_snapshot();
  EXPECT_EQ(std::ranges::count_if(entries,
                                  [](const std::string& entry) {
                                    return entry.starts_with("ORVANE_TEST_USERS_FLAGS=");
                                  }),
            1);

  // Set plainly again, the value is the children's too.
  env.set("ORVANE_TEST_UNSET_BY_USER", "for all");
  EXPECT_EQ(in_snapshot("ORVANE_TEST_UNSET_BY_USER"), "for all");
}

}  // namespace
}  // namespace orvane

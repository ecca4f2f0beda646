/*
 * Test builds take the root from ORVANE_TEST_USER_ROOT; unset or empty gives none, so the real
 * folders apply.
 */
#include "core/system/environment.h"
#include "instance/test_user_root.h"

namespace orvane {

std::optional<std::filesystem::path> test_user_root() {
  auto root = env_var("ORVANE_TEST_USER_ROOT");
  if (!root || root->empty()) return std::nullopt;
  return std::filesystem::path(*root);
}

}  // namespace orvane

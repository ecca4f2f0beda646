#pragma once

#include <filesystem>
#include <optional>

namespace orvane {

// Test builds only (ORVANE_TEST_HOOKS): ORVANE_TEST_USER_ROOT names a folder
// that stands for the system's root where the single-instance claim looks
// for the user's folders, so that end-to-end tests claim in folders of their
// own. Release builds hold a stand-in that reads nothing.
std::optional<std::filesystem::path> test_user_root();

}  // namespace orvane

/*
 * Release builds read no environment, so claim_places uses the real folders.
 */
#include "instance/test_user_root.h"

namespace orvane {

std::optional<std::filesystem::path> test_user_root() { return std::nullopt; }

}  // namespace orvane

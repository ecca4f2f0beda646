/*
 * Gives no system folder, so data_base_dir uses the variable or ".".
 */
#include "core/system/folders.h"

namespace orvane {

std::optional<std::filesystem::path> system_data_dir(std::string_view) { return std::nullopt; }

}  // namespace orvane

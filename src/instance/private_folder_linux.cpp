#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "core/system/environment.h"
#include "instance/private_folder.h"

namespace orvane {
namespace {

std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// A folder (not a link to one) owned by this user that nobody else may enter.
std::expected<void, std::string> check_private(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(system_error(folder));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(folder + " is not a folder");
  if (info.st_uid != ::geteuid()) return std::unexpected(folder + " belongs to another user");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return std::unexpected(folder + " is open to other users");
  return {};
}

}  // namespace

std::expected<std::string, std::string> private_instance_folder() {
  if (const auto runtime = env_var("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    if (check_private(*runtime)) return *runtime;
  }
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  const std::string folder = (temporary / ("orvane-" + std::to_string(::geteuid()))).string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(system_error(folder));
  if (auto usable = check_private(folder); !usable) return std::unexpected(usable.error());
  return folder;
}

}  // namespace orvane

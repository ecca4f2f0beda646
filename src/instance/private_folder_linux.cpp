#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "instance/private_folder.h"
#include "instance/test_user_root.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string system_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// A folder (not a link to one) owned by this user that nobody else may enter.
std::expected<void, std::string> check_private(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(system_error(folder.string()));
  if (!S_ISDIR(info.st_mode)) return std::unexpected(folder.string() + " is not a folder");
  if (info.st_uid != ::geteuid())
    return std::unexpected(folder.string() + " belongs to another user");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return std::unexpected(folder.string() + " is open to other users");
  return {};
}

// The user's home folder from the password database.
fs::path home_of_user() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return {};
  return found->pw_dir;
}

std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string host(name);
  // A name is a single folder name, whatever the system holds.
  for (char& c : host) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (host == "." || host == "..") host = "localhost";
  return host;
}

// Makes each missing folder of the path below the home folder; the last one
// only this user may enter.
std::expected<void, std::string> make_folders(const fs::path& home, const fs::path& below) {
  fs::path folder = home;
  for (const auto& part : below) {
    folder /= part;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return std::unexpected(system_error(folder.string()));
  }
  return {};
}

}  // namespace

ClaimPlaces claim_places() {
  const std::string uid = std::to_string(::geteuid());
  if (const auto root = test_user_root()) {
    return {*root / "run" / "user" / uid, *root / "home", host_name()};
  }
  return {fs::path("/run/user") / uid, home_of_user(), host_name()};
}

std::expected<std::string, std::string> private_instance_folder(const ClaimPlaces& places) {
  if (!places.runtime.empty() && check_private(places.runtime)) return places.runtime.string();
  if (places.home.empty()) return std::unexpected(std::string("the user has no home folder"));
  // The home folder itself may be reached through a link.
  struct stat home {};
  if (::stat(places.home.c_str(), &home) != 0)
    return std::unexpected(system_error(places.home.string()));
  if (!S_ISDIR(home.st_mode) || home.st_uid != ::geteuid())
    return std::unexpected(places.home.string() + " is not this user's folder");
  const fs::path below = fs::path(".local") / "state" / "Orvane" / places.host;
  if (auto made = make_folders(places.home, below); !made) return std::unexpected(made.error());
  const fs::path folder = places.home / below;
  if (auto usable = check_private(folder); !usable) return std::unexpected(usable.error());
  return folder.string();
}

}  // namespace orvane

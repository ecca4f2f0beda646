/*
 * Test fixtures that keep a test away from the real machine. TempDir makes a uniquely named folder
 * under the system temporary directory and deletes it on destruction. ScopedEnv records each
 * environment variable's value the first time it is touched and puts it back, or unsets it, on
 * destruction. DataFolders joins the two to point three data-folder variables into one TempDir;
 * root is declared before env, so the variables are restored before the folder is removed.
 * read_file and write_file read and write whole files as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "core/system/environment.h"

namespace orvane::testing {

// A fresh temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    // The name joins two random_device draws as decimal text; draws of 12 and 345 give
    // "orvane-test-12345".
    path_ = std::filesystem::temp_directory_path() /
            ("orvane-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    // Owner permissions are added back to the root folder first, so removal still works after a
    // test made it unreadable; errors go to ignored so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    // Each name was saved only once, so this restores the value from before the test touched it,
    // in the map's name order.
    for (const auto& [name, value] : saved_) {
      if (value) {
        set_env_var(name, *value);
      } else {
        unset_env_var(name);
      }
    }
  }
  void set(const std::string& name, const std::string& value) {
    remember(name);
    set_env_var(name, value);
  }
  void unset(const std::string& name) {
    remember(name);
    unset_env_var(name);
  }

 private:
  void remember(const std::string& name) {
    // Only the first call for a name saves anything: after set("A","1") and then set("A","2"), the
    // destructor restores A's original value, not "1"; nullopt means the variable was absent and
    // will be unset.
    if (!saved_.contains(name)) saved_[name] = env_var(name);
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// APPDATA, LOCALAPPDATA and USERPROFILE pointed at folders of a TempDir.
class DataFolders {
 public:
  DataFolders() {
    // root and env are already built here, because members are initialised before the constructor
    // body runs.
    env.set("APPDATA", (root.path() / "roaming").string());
    env.set("LOCALAPPDATA", (root.path() / "local").string());
    env.set("USERPROFILE", (root.path() / "home").string());
  }
  std::filesystem::path roaming() const { return root.path() / "roaming"; }
  std::filesystem::path local() const { return root.path() / "local"; }
  std::filesystem::path home() const { return root.path() / "home"; }

  TempDir root;
  ScopedEnv env;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads in binary mode, so line endings are not changed; a file that cannot be opened yields an
  // empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  // Missing parent folders are created first; trunc replaces any earlier content.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace orvane::testing

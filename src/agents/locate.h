#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/ai.h"

namespace orvane {

// An installed agent program: the file to start and the arguments that come
// before the caller's own (a Cursor agent version's index.js, else none).
struct LocatedCli {
  std::filesystem::path program;
  std::vector<std::string> args;
};

// A Cursor agent version folder's (major, minor, patch), compared in that order.
using CursorVersionKey = std::array<std::uint32_t, 3>;

// The finders of this system. None caches anything: each call reads the
// environment (PATH may change while the program runs) and the file system
// afresh; none reports an error, whatever goes wrong counts as not found.
// Any thread.
std::optional<std::filesystem::path> find_on_path(std::string_view name);
std::optional<std::filesystem::path> find_npm_cli(std::string_view name);
std::optional<std::filesystem::path> find_claude();
std::optional<LocatedCli> find_cursor_agent();

// The version key of a folder named like 2025.09.17-1a2b3c: the part before
// the first "-", its first three "."-separated parts as numbers (0 when missing or unreadable).
CursorVersionKey cursor_version_key(const std::filesystem::path& folder);

// Whether the versions folder could be listed, and its complete version
// folder with the highest version key (a later entry with an equal key wins).
struct CursorVersionScan {
  bool listed = false;
  std::optional<std::filesystem::path> newest;
};
CursorVersionScan newest_cursor_version(
    const std::filesystem::path& versions,
    const std::function<bool(const std::filesystem::path&)>& is_complete);

std::optional<LocatedCli> locate_cli(Ai ai);
bool cli_installed(Ai ai);

// A path that exists after following links and is not a folder.
bool is_file_entry(const std::filesystem::path& path);

// Looks up one environment variable.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
EnvLookup process_environment();

}  // namespace orvane

// The agent finders of the Linux build: PATH split at ":", programs by their
// bare name with the execute bit, and the places the agents' Linux installers,
// npm and the setup use. The rules read the environment through a lookup, as
// the Windows rules do; the finders hand them the process environment.
#include <fstream>

#include <unistd.h>

#include "agents/locate.h"
#include "agents/setup_linux_rules.h"
#include "core/text/path_text.h"
#include "core/text/white_space.h"

namespace orvane {
namespace {

std::optional<std::filesystem::path> program_if_present(std::filesystem::path path) {
  if (is_file_entry(path) && ::access(path.c_str(), X_OK) == 0) return path;
  return std::nullopt;
}

std::optional<std::filesystem::path> home(const EnvLookup& env) {
  const auto value = env("HOME");
  if (!value || value->empty()) return std::nullopt;
  return path_from_utf8(*value);
}

// npm's global prefix as the user set it: the variable npm reads, else the
// "prefix=" line of ~/.npmrc.
std::optional<std::filesystem::path> npm_prefix(const EnvLookup& env) {
  for (const std::string_view name : {"NPM_CONFIG_PREFIX", "npm_config_prefix"}) {
    if (auto value = env(name); value && !value->empty()) return path_from_utf8(*value);
  }
  const auto folder = home(env);
  if (!folder) return std::nullopt;
  std::ifstream npmrc(*folder / ".npmrc");
  for (std::string line; std::getline(npmrc, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view key = trim_white_space(std::string_view(line).substr(0, equals));
    const std::string_view value = trim_white_space(std::string_view(line).substr(equals + 1));
    if (key != "prefix" || value.empty()) continue;
    if (value.starts_with("~/")) return *folder / path_from_utf8(value.substr(2));
    return path_from_utf8(value);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> search_path(std::string_view name, const EnvLookup& env) {
  const auto path = env("PATH");
  if (!path) return std::nullopt;
  const std::string_view rest = *path;
  for (std::size_t start = 0;;) {
    const std::size_t colon = rest.find(':', start);
    const std::string_view folder = rest.substr(start, colon - start);
    // An empty entry would mean the working folder: never searched.
    if (!folder.empty()) {
      if (auto found = program_if_present(path_from_utf8(folder) / path_from_utf8(name)))
        return found;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

// The folders the setup installs programs into (~/.local/bin): the program
// may have been started with a PATH that lacks them (autostart, the menu).
std::optional<std::filesystem::path> search_setup_folders(std::string_view name,
                                                          const EnvLookup& env) {
  const auto folder = home(env);
  if (!folder) return std::nullopt;
  for (const auto& programs : linux_setup::user_program_folders(*folder)) {
    if (auto found = program_if_present(programs / path_from_utf8(name))) return found;
  }
  return std::nullopt;
}

// PATH, then the bin folder of npm's global prefix, then the setup's folders.
std::optional<std::filesystem::path> search_npm_cli(std::string_view name, const EnvLookup& env) {
  if (auto found = search_path(name, env)) return found;
  if (const auto prefix = npm_prefix(env)) {
    if (auto found = program_if_present(*prefix / "bin" / path_from_utf8(name))) return found;
  }
  return search_setup_folders(name, env);
}

// PATH, then the setup's folders, where its npm install and Claude's own
// installer put it.
std::optional<std::filesystem::path> search_claude(const EnvLookup& env) {
  if (auto found = search_path("claude", env)) return found;
  return search_setup_folders("claude", env);
}

// The newest complete version in ~/.local/share/cursor-agent/versions (its
// node with its index.js), then PATH, then the link its installer puts in the
// setup's folders.
std::optional<LocatedCli> search_cursor_agent(const EnvLookup& env) {
  if (const auto folder = home(env)) {
    const auto best =
        newest_cursor_version(*folder / ".local" / "share" / "cursor-agent" / "versions",
                              [](const std::filesystem::path& version) {
                                return program_if_present(version / "node").has_value() &&
                                       is_file_entry(version / "index.js");
                              })
            .newest;
    if (best) return LocatedCli{*best / "node", {path_to_utf8(*best / "index.js")}};
  }
  if (auto found = search_path("cursor-agent", env)) return LocatedCli{*found, {}};
  if (auto found = search_setup_folders("cursor-agent", env)) return LocatedCli{*found, {}};
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
  return search_path(name, process_environment());
}

std::optional<std::filesystem::path> find_npm_cli(std::string_view name) {
  return search_npm_cli(name, process_environment());
}

std::optional<std::filesystem::path> find_claude() { return search_claude(process_environment()); }

std::optional<LocatedCli> find_cursor_agent() { return search_cursor_agent(process_environment()); }

}  // namespace orvane

// The agent finders of the Linux build: PATH split at ":", programs by their
// bare name with the execute bit, and the places the agents' Linux installers
// and npm use.
#include <fstream>

#include <unistd.h>

#include "agents/locate.h"
#include "core/system/environment.h"

namespace orvane {
namespace {

std::optional<std::filesystem::path> program_if_present(std::filesystem::path path) {
  // Both checks must pass, and the execute check is for this process's user.
  if (is_file_entry(path) && ::access(path.c_str(), X_OK) == 0) return path;
  return std::nullopt;
}

std::optional<std::filesystem::path> home() {
  const auto value = env_var("HOME");
  // An unset or empty HOME gives no home, so each place under it is skipped.
  if (!value || value->empty()) return std::nullopt;
  return env_path(*value);
}

// npm's global prefix as the user set it: the variable npm reads, else the
// "prefix=" line of ~/.npmrc.
std::optional<std::filesystem::path> npm_prefix() {
  // The upper-case spelling is tried first; an empty value counts as unset.
  for (const std::string_view name : {"NPM_CONFIG_PREFIX", "npm_config_prefix"}) {
    if (auto value = env_var(name); value && !value->empty()) return env_path(*value);
  }
  const auto folder = home();
  if (!folder) return std::nullopt;
  std::ifstream npmrc(*folder / ".npmrc");
  // The first usable prefix line wins; a missing ~/.npmrc yields no lines.
  for (std::string line; std::getline(npmrc, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const auto trim = [](std::string_view text) {
      const std::size_t start = text.find_first_not_of(" \t\r");
      if (start == std::string_view::npos) return std::string_view();
      return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
    };
    // E.g. " prefix = ~/npm " gives the key prefix and the value ~/npm, which becomes HOME/npm
    // below.
    const std::string_view key = trim(std::string_view(line).substr(0, equals));
    const std::string_view value = trim(std::string_view(line).substr(equals + 1));
    if (key != "prefix" || value.empty()) continue;
    if (value.starts_with("~/")) return *folder / env_path(value.substr(2));
    return env_path(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
  const auto path = env_var("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  for (std::size_t start = 0;;) {
    // With no colon, npos minus start makes substr take the rest: "/usr/bin::/bin" yields
    // /usr/bin, a skipped empty entry, then /bin.
    const std::size_t colon = rest.find(':', start);
    const std::string_view folder = rest.substr(start, colon - start);
    // An empty entry would mean the working folder: never searched.
    if (!folder.empty()) {
      if (auto found = program_if_present(env_path(folder) / env_path(name))) return found;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

std::optional<std::filesystem::path> find_npm_cli(std::string_view name) {
  // PATH wins; the prefix's bin folder is only the fallback.
  if (auto found = find_on_path(name)) return found;
  const auto prefix = npm_prefix();
  if (!prefix) return std::nullopt;
  return program_if_present(*prefix / "bin" / env_path(name));
}

std::optional<std::filesystem::path> find_claude() {
  if (auto found = find_on_path("claude")) return found;
  const auto folder = home();
  if (!folder) return std::nullopt;
  return program_if_present(*folder / ".local" / "bin" / "claude");
}

std::optional<LocatedCli> find_cursor_agent() {
  if (const auto folder = home()) {
    const auto best =
        newest_cursor_version(*folder / ".local" / "share" / "cursor-agent" / "versions",
                              [](const std::filesystem::path& version) {
                                return program_if_present(version / "node").has_value() &&
                                       is_file_entry(version / "index.js");
                              })
            .newest;
    // Runs as that node with index.js as its first argument.
    if (best) return LocatedCli{*best / "node", {path_text(*best / "index.js")}};
  }
  // A cursor-agent on PATH is used only when no versioned install under HOME qualifies.
  if (auto found = find_on_path("cursor-agent")) return LocatedCli{*found, {}};
  return std::nullopt;
}

}  // namespace orvane

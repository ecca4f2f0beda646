/*
 * Finds the agent programs on Windows from an environment lookup and the file system, so these
 * rules can run on any platform. PATH is split by the system's quoting rules, and each folder is
 * tried with each PATHEXT extension. The npm, Claude and Cursor finders try PATH and then a fixed
 * folder under APPDATA, USERPROFILE or LOCALAPPDATA. A hit is any existing entry that is not a
 * folder; nothing here checks that it can run.
 */
#include "agents/locate_windows_rules.h"

#include "core/text/ascii.h"
#include "core/text/path_text.h"

namespace orvane::windows_search {
namespace {

constexpr std::string_view DEFAULT_PATHEXT = ".COM;.EXE;.BAT;.CMD";

std::optional<std::filesystem::path> file_if_present(std::filesystem::path path) {
  if (is_file_entry(path)) return path;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> split_path_list(std::string_view value) {
  std::vector<std::string> entries;
  std::string entry;
  // Each quote toggles this flag, so a ";" between quotes stays in the entry: a;"b;c";d gives a,
  // b;c and d.
  bool quoted = false;
  for (const char c : value) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      if (!entry.empty()) entries.push_back(std::move(entry));
      entry.clear();
    } else {
      entry += c;
    }
  }
  if (!entry.empty()) entries.push_back(std::move(entry));
  return entries;
}

std::optional<std::filesystem::path> find_on_path(std::string_view name, const EnvLookup& env) {
  // Only an unset PATHEXT takes the default; one that is set but empty yields no extensions, so
  // nothing is ever found.
  const std::string extensions = env("PATHEXT").value_or(std::string(DEFAULT_PATHEXT));
  const auto path = env("PATH");
  if (!path) return std::nullopt;
  std::vector<std::string> parts;
  const std::string_view list = extensions;
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = list.find(';', start);
    const std::string_view part = list.substr(start, semicolon - start);
    // Lower-cased once here, so ".EXE" becomes ".exe"; with PATH "C:\bin" and the name "codex",
    // the first try is C:\bin\codex.com.
    if (!part.empty()) parts.push_back(ascii_lower(part));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  // Folder order outranks extension order: every extension is tried in the first folder before the
  // next folder is looked at.
  for (const std::string& folder : split_path_list(*path)) {
    for (const std::string& extension : parts) {
      if (auto found = file_if_present(path_from_utf8(folder) /
                                       path_from_utf8(std::string(name) + extension))) {
        return found;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_npm_cli(std::string_view name, const EnvLookup& env) {
  if (auto found = find_on_path(name, env)) return found;
  const auto appdata = env("APPDATA");
  if (!appdata) return std::nullopt;
  const std::filesystem::path npm = path_from_utf8(*appdata) / "npm";
  for (const std::string_view extension : {".exe", ".cmd"}) {
    if (auto found =
            file_if_present(npm / path_from_utf8(std::string(name) + std::string(extension)))) {
      return found;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_claude(const EnvLookup& env) {
  if (auto found = find_on_path("claude", env)) return found;
  const auto profile = env("USERPROFILE");
  // With no USERPROFILE, the search falls back to the working folder.
  const std::filesystem::path home =
      profile ? path_from_utf8(*profile) : std::filesystem::path(".");
  return file_if_present(home / ".local" / "bin" / "claude.exe");
}

std::optional<LocatedCli> find_cursor_agent(const EnvLookup& env) {
  const auto local = env("LOCALAPPDATA");
  if (!local) return std::nullopt;
  const std::filesystem::path base = path_from_utf8(*local) / "cursor-agent";
  const auto scan =
      newest_cursor_version(base / "versions", [](const std::filesystem::path& version) {
        // The loader's path is handed over as text: one that is no valid text
        // could only name another file.
        return is_file_entry(version / "node.exe") && is_file_entry(version / "index.js") &&
               exact_path_text(version / "index.js").has_value();
      });
  // The fallbacks count only where the versions folder exists and can be listed.
  if (!scan.listed) return std::nullopt;
  const auto& best = scan.newest;
  // The loader gets the index.js path as UTF-8 text, which the completeness test has already shown
  // converts exactly.
  if (best) return LocatedCli{*best / "node.exe", {path_to_utf8(*best / "index.js")}};
  if (auto found = find_on_path("cursor-agent", env)) return LocatedCli{*found, {}};
  if (auto found = file_if_present(base / "cursor-agent.cmd")) return LocatedCli{*found, {}};
  return std::nullopt;
}

}  // namespace orvane::windows_search

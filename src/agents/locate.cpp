/*
 * Holds the finder pieces both platforms share: the Cursor version key and newest-version scan,
 * the per-agent dispatch, a file test and the process environment lookup. locate_cli sends each
 * agent to its platform finder and gives plain paths no leading arguments. cli_installed runs that
 * full search again on every call.
 */
#include "agents/locate.h"

#include <charconv>

#include "core/system/environment.h"
#include "core/text/path_text.h"

namespace orvane {
namespace {

// The whole part must be digits that fit in 32 bits: "", "9x" or an overflowing number all give 0.
std::uint32_t version_number(std::string_view text) {
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
  return number;
}

}  // namespace

CursorVersionKey cursor_version_key(const std::filesystem::path& folder) {
  // A name that is no valid text holds no version.
  const std::string name = exact_path_text(folder.filename()).value_or("");
  // For "2025.09.17-1a2b3c" this leaves "2025.09.17", giving {2025, 9, 17}; a name with no "-" is
  // used whole.
  std::string_view version = std::string_view(name).substr(0, name.find('-'));
  CursorVersionKey key{0, 0, 0};
  for (std::size_t index = 0; index < key.size(); ++index) {
    const std::size_t dot = version.find('.');
    key[index] = version_number(version.substr(0, dot));
    // Missing parts stay 0 ("3.1" gives {3, 1, 0}), and parts past the third are ignored.
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return key;
}

CursorVersionScan newest_cursor_version(
    const std::filesystem::path& versions,
    const std::function<bool(const std::filesystem::path&)>& is_complete) {
  std::error_code error;
  std::filesystem::directory_iterator listing(versions, error);
  // A folder that cannot be listed returns listed false and no newest.
  if (error) return {};
  std::optional<std::filesystem::path> best;
  CursorVersionKey best_key{};
  for (; !error && listing != std::filesystem::directory_iterator(); listing.increment(error)) {
    const std::filesystem::path version = listing->path();
    if (!is_complete(version)) continue;
    const CursorVersionKey key = cursor_version_key(version);
    // Arrays compare element by element, major first; >= lets a later equal key win.
    if (!best || key >= best_key) {
      best = version;
      best_key = key;
    }
  }
  return {true, best};
}

std::optional<LocatedCli> locate_cli(Ai ai) {
  const auto plain = [](std::optional<std::filesystem::path> found) -> std::optional<LocatedCli> {
    if (!found) return std::nullopt;
    return LocatedCli{std::move(*found), {}};
  };
  switch (ai) {
    case Ai::Claude:
      return plain(find_claude());
    case Ai::ChatGpt:
      return plain(find_npm_cli("codex"));
    case Ai::Cursor:
      return find_cursor_agent();
    case Ai::Copilot:
      return plain(find_npm_cli("copilot"));
  }
  return std::nullopt;
}

bool cli_installed(Ai ai) { return locate_cli(ai).has_value(); }

bool is_file_entry(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

EnvLookup process_environment() {
  return [](std::string_view name) { return env_var(name); };
}

}  // namespace orvane

#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace orvane {

class Shell;

// "claude-opus-5", also taken when a settings record lacks the model.
std::string default_model();

// The user's settings, in the order of their JSON keys (SETTINGS_FIELDS in
// core/settings/fields.h names each member's key).
struct Settings {
  bool soundEnabled = true;
  double soundVolume = 0.12;
  double autoCloseInterval = 15;
  double absenceInterval = 180;
  std::vector<std::string> activeIntegrations{"integration_resend", "integration_n8n",
                                              "integration_vercel", "integration_github"};
  std::string screen = "primary";
  bool autostart = false;
  std::string model = default_model();
  bool setupDone = false;
  // AI id to connection mode; std::map orders the keys by their bytes.
  std::map<std::string, std::string> connections;
  bool checkUpdates = true;

  bool operator==(const Settings&) const = default;
};

Settings default_settings();

// roaming folder / settings.json
std::filesystem::path settings_path();

// The field number (0 to 10) of an exact, case-sensitive JSON key.
std::optional<int> settings_field(std::string_view key);

// The strict reader for settings.json text: object or array form, no
// byte-order mark, nothing but whitespace after the value, at most 128 levels.
std::expected<Settings, std::string> parse_settings(std::string_view text);
// The same rules for a value the caller has already parsed.
std::expected<Settings, std::string> deserialize_settings(const nlohmann::json& value);
std::expected<Settings, std::string> deserialize_settings(const nlohmann::ordered_json& value);

// settings.json, or the defaults when it is missing, unreadable or invalid.
Settings load_settings();

// The compact form, appended to the sink; and the pretty form of settings.json.
void serialize_settings(const Settings& settings, std::string& sink);
std::string settings_to_compact(const Settings& settings);
std::string settings_to_pretty(const Settings& settings);

// Replaces settings.json (through a temporary file in the same folder and a
// rename, so that a crash never leaves a cut-short file).
Status write_settings(const Settings& settings);

// "settings-changed" with the compact form, to every window.
Status emit_settings_changed(Shell& shell, const Settings& settings);

}  // namespace orvane

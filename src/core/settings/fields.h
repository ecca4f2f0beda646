#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings/settings.h"

namespace orvane {

// One member of Settings: its JSON key, where it lives, and whether a record
// must hold it. The reader and the writer both walk SETTINGS_FIELDS, so a
// field is added in one place.
using SettingsMember = std::variant<bool Settings::*, double Settings::*, std::string Settings::*,
                                    std::vector<std::string> Settings::*,
                                    std::map<std::string, std::string> Settings::*>;

struct SettingsField {
  std::string_view key;
  SettingsMember member;
  bool required = true;
};

// In the order of settings.json and of the array form. The first seven were
// there from the start; the later ones take their defaults when missing.
inline constexpr std::array<SettingsField, 11> SETTINGS_FIELDS{{
    {"soundEnabled", &Settings::soundEnabled},
    {"soundVolume", &Settings::soundVolume},
    {"autoCloseInterval", &Settings::autoCloseInterval},
    {"absenceInterval", &Settings::absenceInterval},
    {"activeIntegrations", &Settings::activeIntegrations},
    {"screen", &Settings::screen},
    {"autostart", &Settings::autostart},
    {"model", &Settings::model, false},
    {"setupDone", &Settings::setupDone, false},
    {"connections", &Settings::connections, false},
    {"checkUpdates", &Settings::checkUpdates, false},
}};

inline constexpr std::size_t SETTINGS_FIELD_COUNT = SETTINGS_FIELDS.size();

// The required fields come first, so that an array form of any length
// between these two counts names a valid record.
inline constexpr std::size_t SETTINGS_REQUIRED_FIELDS = [] {
  std::size_t count = 0;
  while (count < SETTINGS_FIELD_COUNT && SETTINGS_FIELDS[count].required) ++count;
  return count;
}();
static_assert([] {
  for (std::size_t i = SETTINGS_REQUIRED_FIELDS; i < SETTINGS_FIELD_COUNT; ++i) {
    if (SETTINGS_FIELDS[i].required) return false;
  }
  return true;
}());

}  // namespace orvane

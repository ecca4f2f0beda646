/*
 * Builds the Chromium switch string from the browser arguments and optional user flags, splitting
 * on whitespace and joining the parts with single spaces.
 */
#include "shell/chromium_environment.h"

#include <sstream>
#include <vector>

namespace orvane {

std::string chromium_switches(std::string_view browser_args) {
  std::istringstream words{std::string(browser_args)};
  std::string word, kept;
  constexpr std::string_view disable = "--disable-features=";
  while (words >> word) {
    // Inside each --disable-features list, empty names and names starting with "ms" are dropped:
    // "--disable-features=msA,B" becomes "--disable-features=B", and a list left empty drops the
    // whole switch.
    if (word.starts_with(disable)) {
      std::string features, feature;
      std::istringstream list(word.substr(disable.size()));
      while (std::getline(list, feature, ',')) {
        if (feature.empty() || feature.starts_with("ms")) continue;
        features += (features.empty() ? "" : ",") + feature;
      }
      if (features.empty()) continue;
      word = std::string(disable) + features;
    }
    kept += (kept.empty() ? "" : " ") + word;
  }
  return kept;
}

std::string webview_flags(const std::optional<std::string>& user_flags,
                          std::string_view browser_args, bool quiet) {
  std::string flags = quiet ? "--log-level=3" : "";
  for (const std::string& part : {user_flags.value_or(""), chromium_switches(browser_args)}) {
    if (part.empty()) continue;
    flags += (flags.empty() ? "" : " ") + part;
  }
  return flags;
}

}  // namespace orvane

/*
 * Decides what a webview may call from its window label and whether its page is on the
 * application's origin. Both checks must pass before any page function or command is granted.
 */
#include "core/desktop/capabilities.h"

#include "core/desktop/page_source.h"
#include "core/identity/identity.h"

namespace orvane {

bool is_app_window(std::string_view label) {
  return label == ISLAND_LABEL || label == SETTINGS_LABEL || label == SETUP_LABEL;
}

bool is_app_origin(std::string_view url) { return is_on_origin(url, APP_ORIGIN); }

bool page_function_allowed(std::string_view label, bool app_origin, PageFunction function) {
  // The origin is tested first, so a foreign page inside an application window gets nothing.
  if (!app_origin || !is_app_window(label)) return false;
  switch (function) {
    case PageFunction::ListenEvents:
      return true;
    case PageFunction::OpenFileDialog:
      return label == ISLAND_LABEL;
  }
  // Reached only with a value outside the enumeration, which is refused.
  return false;
}

bool commands_allowed(std::string_view label, bool app_origin) {
  return app_origin && is_app_window(label);
}

}  // namespace orvane

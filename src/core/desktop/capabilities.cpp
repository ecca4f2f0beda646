#include "core/desktop/capabilities.h"

namespace orvane {

bool is_app_window(std::string_view label) {
  return label == "island" || label == "settings" || label == "setup";
}

bool is_app_origin(std::string_view url) {
  return url.starts_with("orvane://app/") || url == "orvane://app";
}

bool page_function_allowed(std::string_view label, bool app_origin, PageFunction function) {
  if (!app_origin || !is_app_window(label)) return false;
  switch (function) {
    case PageFunction::ListenEvents:
      return true;
    case PageFunction::OpenFileDialog:
      return label == "island";
  }
  return false;
}

bool commands_allowed(std::string_view label, bool app_origin) {
  return app_origin && is_app_window(label);
}

}  // namespace orvane

#pragma once

#include <string_view>

namespace orvane {

// The shell's own page functions that a window may be granted.
enum class PageFunction {
  ListenEvents,    // the back end's events
  OpenFileDialog,  // the native file-open dialog
};

// The application's own windows: "island", "settings" and "setup".
bool is_app_window(std::string_view label);

// Whether the address is of the application's own origin (orvane://app).
bool is_app_origin(std::string_view url);

// The capability rule: event listening for the application's windows, the
// file-open dialog for the island alone, nothing for any other window, and
// nothing at all for a page of another origin.
bool page_function_allowed(std::string_view label, bool app_origin, PageFunction function);

// Commands are answered only for the application's windows showing a page of
// the application's own origin.
bool commands_allowed(std::string_view label, bool app_origin);

// The error text a refused call gets.
inline constexpr std::string_view REFUSED_CALL = "not allowed for this window";

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The switches of the browser arguments that Chromium itself knows: the
// other runtime's own features ("ms…") are dropped.
std::string chromium_switches(std::string_view browser_args);

// The engine's switches: a quiet build's first (Chromium's messages below
// fatal off the terminal), then the user's own from the environment, which
// may override them, then those of the browser arguments.
std::string webview_flags(const std::optional<std::string>& user_flags,
                          std::string_view browser_args, bool quiet);

// Qt's logging rules of a quiet build: no info or debug messages, the
// engine's start-up report among them. QT_LOGGING_RULES still overrides them.
inline constexpr std::string_view QUIET_QT_RULES = "*.debug=false\n*.info=false";

// Sets the webview engine's environment before the application object:
// the switches, and what this system needs to run it. A quiet build (a
// release) keeps the terminal it was started from free of the engine's
// messages; the program's own go to its log either way. Main thread.
void prepare_webview_environment(std::string_view browser_args, bool quiet);

}  // namespace orvane

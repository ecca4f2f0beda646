#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The switches of the browser arguments that Chromium itself knows: the
// other runtime's own features ("ms…") are dropped.
std::string chromium_switches(std::string_view browser_args);

// Sets the webview engine's environment before the application object:
// the switches, and what this system needs to run it. Main thread.
void prepare_webview_environment(std::string_view browser_args);

}  // namespace orvane

#include <unistd.h>

#include "core/system/environment.h"
#include "shell/chromium_environment.h"

namespace orvane {

void prepare_webview_environment(std::string_view browser_args) {
  std::string flags = env_var("QTWEBENGINE_CHROMIUM_FLAGS").value_or("");
  const std::string own = chromium_switches(browser_args);
  if (!own.empty()) flags = flags.empty() ? own : flags + " " + own;
  set_env_var("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  // Chromium's sandbox refuses to start as root (containers, CI machines).
  if (geteuid() == 0 && !env_var("QTWEBENGINE_DISABLE_SANDBOX"))
    set_env_var("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace orvane

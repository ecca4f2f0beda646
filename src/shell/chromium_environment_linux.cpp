/*
 * Sets the engine's Chromium flags, the quiet logging rules and, for root, the sandbox switch,
 * before the application object exists.
 */
#include <unistd.h>

#include <QLoggingCategory>
#include <QString>

#include "core/system/environment.h"
#include "shell/chromium_environment.h"

namespace orvane {

void prepare_webview_environment(std::string_view browser_args, bool quiet) {
  set_own_env_var("QTWEBENGINE_CHROMIUM_FLAGS",
                  webview_flags(env_var("QTWEBENGINE_CHROMIUM_FLAGS"), browser_args, quiet));
  if (quiet) QLoggingCategory::setFilterRules(QString::fromUtf8(QUIET_QT_RULES));
  // Chromium's sandbox refuses to start as root (containers, CI machines).
  if (geteuid() == 0 && !env_var("QTWEBENGINE_DISABLE_SANDBOX"))
    set_own_env_var("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace orvane

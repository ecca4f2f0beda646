#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QWebEngineProfile>
#include <QWebEngineScript>

#include "core/desktop/app_context.h"
#include "core/island/drop_target.h"
#include "core/ports/command_bridge.h"
#include "core/ports/shell.h"
#include "shell/asset_scheme.h"
#include "shell/main_poster.h"
#include "shell/web_window.h"

namespace orvane {

// The address of one of the application's pages, where this build loads them from.
std::string app_page_url(std::string_view page);

// Builds the webview windows, not yet shown: the application's pages, served
// from the embedded assets with the page bridge for the application's own
// windows, and outside pages in a profile of their own without a bridge. It
// owns the profiles, so it must outlive every window it built. Main thread.
class WindowFactory {
 public:
  // After the application object exists.
  WindowFactory(const CommandHandler* commands, MainPoster poster);
  ~WindowFactory();
  WindowFactory(const WindowFactory&) = delete;
  WindowFactory& operator=(const WindowFactory&) = delete;

  // The window the configuration describes (the island), its file drops
  // reported to `drops`.
  std::unique_ptr<WebWindow> configured_window(const WindowConfig& config, DropTarget& drops);
  // A secondary window, centred on the primary screen when its WindowSpec asks;
  // its page loads when it is first shown.
  std::unique_ptr<WebWindow> secondary_window(const WindowSpec& spec);

 private:
  // The page loads at once or when the window is first shown.
  std::unique_ptr<WebWindow> app_window(const std::string& label, std::string_view page,
                                        bool hide_on_close, bool load_now);
  std::unique_ptr<WebWindow> outside_window(const std::string& label, std::string_view address);
  QWebEngineProfile& outside_profile();

  const CommandHandler* commands_;
  MainPoster poster_;
  std::vector<QWebEngineScript> bridge_scripts_;
  std::unique_ptr<AssetSchemeHandler> scheme_;
  std::unique_ptr<QWebEngineProfile> app_profile_;
  std::unique_ptr<QWebEngineProfile> outside_profile_;
};

}  // namespace orvane

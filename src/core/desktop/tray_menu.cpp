/*
 * Builds the tray menu and handles its clicks. Quit, setup, settings, donation and update are
 * handled in the shell. Any other id, such as "open" or "pause", goes to the island page as a
 * "tray" event.
 */
#include "core/desktop/tray_menu.h"

#include "core/desktop/app_context.h"
#include "core/desktop/links.h"
#include "core/desktop/window_ops.h"
#include "core/identity/identity.h"

namespace orvane {

std::vector<TrayMenuEntry> build_tray_menu(const std::optional<std::string>& version) {
  std::vector<TrayMenuEntry> menu;
  // Item ids are what on_tray_menu dispatches on.
  menu.push_back(TrayMenuEntry::item("open", "Open " + std::string(PRODUCT_NAME)));
  // Shown only when a newer version is known, right after "open".
  if (version) menu.push_back(TrayMenuEntry::item("update", "새 버전 " + *version + " 받기…"));
  menu.push_back(TrayMenuEntry::separator());
  menu.push_back(TrayMenuEntry::item("setup", "AI 연결 설정…"));
  menu.push_back(TrayMenuEntry::item("settings", "Settings…"));
  menu.push_back(TrayMenuEntry::item("donate", "Orvane 후원하기…"));
  menu.push_back(TrayMenuEntry::item("pause", "Pause"));
  menu.push_back(TrayMenuEntry::separator());
  menu.push_back(TrayMenuEntry::item("quit", "Quit"));
  return menu;
}

void on_tray_menu(Shell& shell, Launcher& launcher, const TrayActions& actions,
                  std::string_view id) {
  if (id == "quit") {
    // Exits with code 0.
    shell.request_exit(0);
  } else if (id == "setup") {
    show_window(shell, SETUP_LABEL);
  } else if (id == "donate") {
    open_donate(launcher);
  } else if (id == "update") {
    // An unset handler leaves the click with no effect.
    if (actions.open_download_page) actions.open_download_page();
  } else if (id == "settings") {
    show_settings_window(shell);
  } else {
    (void)emit_tray(shell, id);
  }
}

}  // namespace orvane

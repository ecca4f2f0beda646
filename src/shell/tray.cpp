/*
 * Builds a tray icon whose context menu is rebuilt from a list of menu entries and reports the id
 * of a clicked item to a handler. When no system tray exists at construction, the icon stays
 * hidden and a repeating timer asks again until one appears, then shows the icon and stops.
 */
#include "shell/tray.h"

#include <chrono>

#include "core/system/log.h"
#include "shell/qt_text.h"

namespace orvane {
namespace {

constexpr auto TRAY_CHECK_INTERVAL = std::chrono::seconds(3);

}  // namespace

Tray::Tray(std::string id, const QIcon& icon, TrayMenuHandler on_menu)
    : id_(std::move(id)), menu_(std::make_unique<QMenu>()), on_menu_(std::move(on_menu)) {
  icon_.setIcon(icon);
  icon_.setContextMenu(menu_.get());
  // With a tray already present, the icon shows at once and the timer is never started.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    icon_.show();
    return;
  }
  write_log_str("tray: this desktop has no system tray; the menu is kept without an icon");
  tray_check_.setInterval(TRAY_CHECK_INTERVAL);
  connect(&tray_check_, &QTimer::timeout, this, &Tray::show_once_available);
  tray_check_.start();
}

void Tray::show_once_available() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_check_.stop();
  icon_.show();
  write_log_str("tray: a system tray appeared; the icon shows");
}

void Tray::set_menu(const std::vector<TrayMenuEntry>& entries) {
  entries_ = entries;
  // clear deletes the actions the menu owns, and their triggered connections with them, so
  // rebuilding never leaves stale handlers behind.
  menu_->clear();
  for (const TrayMenuEntry& entry : entries_) {
    if (entry.kind == TrayMenuEntry::Kind::Separator) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(qstring(entry.label));
    // The id is copied into each lambda, so a click reports the id the entry had when the menu was
    // built.
    const std::string item = entry.id;
    connect(action, &QAction::triggered, this, [this, item] {
      if (on_menu_) on_menu_(item);
    });
  }
}

void Tray::set_tooltip(const QString& tooltip) { icon_.setToolTip(tooltip); }

}  // namespace orvane

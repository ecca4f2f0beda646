#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include "core/ports/shell.h"

namespace orvane {

// The tray icon and its menu, built from the menu model. Where the desktop
// has no tray area the model and the menu are still kept, and the icon shows
// once a tray area appears. Main thread.
class Tray final : public QObject {
  Q_OBJECT
 public:
  Tray(std::string id, const QIcon& icon, TrayMenuHandler on_menu);

  const std::string& id() const { return id_; }
  void set_menu(const std::vector<TrayMenuEntry>& entries);
  void set_tooltip(const QString& tooltip);
  const std::vector<TrayMenuEntry>& menu_model() const { return entries_; }
  QString tooltip() const { return icon_.toolTip(); }
  bool shown() const { return icon_.isVisible(); }
  const QMenu* menu() const { return menu_.get(); }

 private:
  void show_once_available();

  std::string id_;
  QSystemTrayIcon icon_;
  // Qt tells no one when a tray area appears: asked again now and then.
  QTimer tray_check_;
  std::unique_ptr<QMenu> menu_;
  std::vector<TrayMenuEntry> entries_;
  TrayMenuHandler on_menu_;
};

}  // namespace orvane

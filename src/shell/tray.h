#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "core/ports/shell.h"

namespace orvane {

// The tray icon and its menu, built from the menu model. Where the desktop
// has no tray area the model and the menu are still kept. Main thread.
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
  std::string id_;
  QSystemTrayIcon icon_;
  std::unique_ptr<QMenu> menu_;
  std::vector<TrayMenuEntry> entries_;
  TrayMenuHandler on_menu_;
};

}  // namespace orvane

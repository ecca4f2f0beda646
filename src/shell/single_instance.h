#pragma once

#include <functional>

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "core/result.h"

namespace orvane {

// One running instance per user and application identifier, through a local
// socket. Main thread.
class SingleInstance final : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString name);

  // The socket name for the identifier and the current user.
  static QString name_for(std::string_view identifier);

  // Connects to a running instance and hands over this start's arguments
  // and working folder; true when one took them.
  bool hand_over();
  // Becomes the running instance; a socket left behind by a crashed one is
  // removed first, one that answers is left alone (an error). Each later
  // start calls back on the main thread.
  Status listen(std::function<void()> on_second_start);

 private:
  QString name_;
  QLocalServer server_;
  std::function<void()> on_second_start_;
};

}  // namespace orvane

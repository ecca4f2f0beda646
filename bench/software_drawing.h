#pragma once

#include <string_view>

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "shell/drawing_path.h"

// Makes a yardstick draw the way the program does where the CPU draws its
// OpenGL: Qt Quick in software and Chromium's switches of that path, from the
// program's own table. Before the application object is made.
inline void draw_in_software() {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const std::string_view own = orvane::drawing_switches(orvane::DrawingPath::Software);
  if (!flags.isEmpty()) flags += ' ';
  flags += QByteArray(own.data(), static_cast<qsizetype>(own.size()));
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

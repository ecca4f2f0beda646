#pragma once

#include <QString>
#include <QWebEngineView>

// The window the benchmarks' yardsticks draw in: frameless, on top,
// translucent and the island's size, so that they take the program's
// drawing path through the window system.
inline void make_island_like(QWebEngineView& view, const QString& title) {
  view.setWindowTitle(title);
  view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.page()->setBackgroundColor(Qt::transparent);
  view.setFixedSize(720, 320);
}

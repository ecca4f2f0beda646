#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;

namespace orvane {

// Keeps what an X11 window manager puts on a window in line with what the
// window asks for:
// - a window without a shadow: the frame a manager wraps around it gets the
//   same "no shadow" mark, since compositing managers (picom) read it from the
//   frame, the window's parent, and would otherwise outline the whole window,
//   its clear parts included;
// - a window shown without activation: the attention mark a manager sets when
//   it refuses such a window the focus (KWin) is taken off again, since the
//   window never asked for focus or attention.
// Watches the window's own events; lives as the window's child. Main thread.
class WindowManagerMarks final : public QObject, public QAbstractNativeEventFilter {
 public:
  struct Wanted {
    bool no_frame_shadow = false;
    bool no_attention = false;
  };
  WindowManagerMarks(QWindow& window, Wanted wanted);
  ~WindowManagerMarks() override;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  void mark_frame(unsigned long frame);
  void drop_attention();

  unsigned long window_;
  Wanted wanted_;
};

}  // namespace orvane

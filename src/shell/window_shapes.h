#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QPointer>
#include <QWindow>

#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

// Windows' shapes on the window system: the input shape always, the visible
// shape only while no compositing manager runs (without one, a translucent
// window's clear parts show black), and again whenever a manager starts or
// stops. A window takes input only inside what it shows, so while it is cut
// to its visible shape an invisible window just below it takes the rest of
// its input shape, and follows it, also when a window manager restacks its
// frames. Main thread.
class WindowShapes final : public QAbstractNativeEventFilter {
 public:
  // After the application object exists.
  WindowShapes();
  ~WindowShapes() override;
  WindowShapes(const WindowShapes&) = delete;
  WindowShapes& operator=(const WindowShapes&) = delete;

  // Whether the window system has shapes; fixed at construction. Any thread.
  bool available() const { return available_; }
  Status set(std::string_view label, QWindow& window, const WindowShape& shape);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  struct Kept {
    QPointer<QWindow> window;
    WindowShape shape;
    unsigned long catcher = 0;  // the input-only window below it, once made
    bool catcher_shown = false;
    // Where the window's corner lies on the root and its top-level ancestor
    // (its frame under a window manager), as last asked of the X server:
    // asking costs a round trip, which waits for all the server has queued.
    // Cleared by the events that move or reparent the window.
    std::optional<QPoint> origin;
    unsigned long top = 0;
  };
  void apply(Kept& kept);
  void place_catcher(Kept& kept);
  void keep_catchers_below();
  // Clears what a move or a reparenting may have made stale: every kept
  // place when some top-level window changed, else only the window's own.
  void forget_positions(bool top_level_changed, unsigned long window, bool reparented);
  // The window's top-level ancestor, asked of the X server once until forgotten.
  unsigned long top_of(struct _XDisplay* display, Kept& kept);
  void follow_compositing();

  bool available_ = false;
  bool compositing_ = false;
  int selection_event_ = -1;  // the XFixes selection-owner event, or none
  bool restack_pending_ = false;
  std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace orvane

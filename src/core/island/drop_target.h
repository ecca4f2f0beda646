#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/shell.h"

namespace orvane {

// The file paths a drag carries, in the order the source lists them; none when
// the drag carries no file list (text, images, links).
using DropPaths = std::optional<std::vector<std::string>>;

// The payload of "file-drag": {"type": .., "paths": [..]}, in that key order.
struct FileDragPayload {
  std::string type;  // "enter", "leave" or "drop"
  std::vector<std::string> paths;
};

std::string file_drag_json(const FileDragPayload& payload);

// "file-drag" to the island window only; a failure to deliver is ignored.
void emit_file_drag(Shell& shell, std::string_view type, const std::vector<std::string>& paths);

// What the drop target tells the drag source.
enum class DropEffect { None, Copy };

// The course of one drag over the island, reported to its page. The OS adapter
// decodes the dragged data into paths and feeds the four steps; the files
// themselves are never read here. Not thread-safe: the window system calls it
// on the thread that registered the windows.
class DropTarget {
 public:
  explicit DropTarget(Shell& shell) : shell_(shell) {}

  // Stores the paths; with a file list (even an empty one) sends "enter" and
  // offers the copy.
  DropEffect drag_enter(DropPaths paths);
  // The copy while a file drag is stored; the data is not read again.
  DropEffect drag_over() const;
  // Forgets the drag; "leave" with no paths when a file drag was stored.
  void drag_leave();
  // Ends the drag. When a file drag was stored, `read_paths` gives the list
  // again from the data handed to the drop, and "drop" carries it (empty when
  // the data no longer yields one).
  DropEffect drop(const std::function<DropPaths()>& read_paths);

  bool has_paths() const { return paths_.has_value(); }

 private:
  Shell& shell_;
  DropPaths paths_;
};

}  // namespace orvane

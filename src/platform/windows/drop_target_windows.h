#pragma once

#include "core/island/drop_target.h"
#include "core/ports/shell.h"

struct IDataObject;

namespace orvane {

// The file list (CF_HDROP) of a dragged data object, each name decoded from
// UTF-16 with unpaired surrogates as U+FFFD; none when the object carries no
// file list.
DropPaths read_drop_paths(IDataObject* data);

// Puts the program's own drop target on every child window of the island
// window (the webview's windows), in place of whatever was registered there.
// `island_window` is the island's HWND, null when there is none. Main thread,
// with OLE initialised; the island watcher posts it at each left-button press.
void register_drop_target(Shell& shell, void* island_window);

}  // namespace orvane

#pragma once

#include "core/ports/shell.h"

namespace orvane {

// Shows a window-less message dialog with the two buttons and returns at
// once; the answer is delivered on the main thread when the user clicks a
// button or closes the dialog. Main thread.
void open_message_dialog(const MessageDialog& dialog, DialogAnswer on_answer);

}  // namespace orvane

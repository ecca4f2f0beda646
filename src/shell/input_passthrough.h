#pragma once

#include <QWindow>

#include "core/result.h"

namespace orvane {

// Lets every click through the window to the one below, or takes them again
// over its whole size. Main thread, on the windows' own connection so that it
// is ordered after Qt's requests.
Status set_input_passthrough(QWindow& window, bool pass_through);

}  // namespace orvane

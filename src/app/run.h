#pragma once

namespace orvane {

// The whole start-up on the main thread; gives the process's exit code.
int run();

}  // namespace orvane

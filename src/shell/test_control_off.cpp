#include "shell/test_control.h"

namespace orvane {

void start_test_control(QtShell&) {}

}  // namespace orvane

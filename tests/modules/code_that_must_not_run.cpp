// A shared object the program must refuse before it maps it: should any of
// its code ever run, the process ends at once with an exit code that no test
// expects.
#include <unistd.h>

namespace {

[[gnu::constructor]] void ran() { ::_exit(86); }

}  // namespace

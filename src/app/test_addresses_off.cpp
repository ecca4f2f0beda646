/*
 * Returns addresses with every field empty, so nothing is read.
 */
#include "app/test_addresses.h"

namespace orvane {

TestAddresses test_addresses() { return {}; }

}  // namespace orvane

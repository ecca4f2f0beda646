/*
 * Reads the three test variables from the environment; a variable that is unset or empty leaves
 * its field empty.
 */
#include "app/test_addresses.h"
#include "core/system/environment.h"

namespace orvane {

TestAddresses test_addresses() {
  TestAddresses addresses;
  // A variable set to the empty string therefore behaves as if it were not set.
  if (auto roots = env_var("ORVANE_TEST_TRUSTED_ROOTS"); roots && !roots->empty()) {
    addresses.trusted_roots = std::filesystem::path(*roots);
  }
  if (auto feed = env_var("ORVANE_TEST_UPDATE_FEED"); feed && !feed->empty()) {
    addresses.update_feed = std::move(*feed);
  }
  if (auto base = env_var("ORVANE_TEST_SERVICE_BASE"); base && !base->empty()) {
    addresses.service_base = std::move(*base);
  }
  return addresses;
}

}  // namespace orvane

#include "app/test_addresses.h"
#include "core/system/environment.h"

namespace orvane {

TestAddresses test_addresses() {
  TestAddresses addresses;
  if (auto roots = env_var("ORVANE_TEST_TRUSTED_ROOTS"); roots && !roots->empty()) {
    addresses.trusted_roots = std::filesystem::path(*roots);
  }
  return addresses;
}

}  // namespace orvane

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// Test builds only (ORVANE_TEST_HOOKS), for end-to-end tests that put
// loopback servers in place of the outside services: ORVANE_TEST_TRUSTED_ROOTS
// names a PEM file whose certificates the HTTP client trusts instead of the
// system's roots; ORVANE_TEST_UPDATE_FEED names the address the update check
// fetches in place of the web site's feed; ORVANE_TEST_SERVICE_BASE the
// address ("https://127.0.0.1:{port}") that stands for every service's API
// host. Release builds hold a stand-in that reads nothing.
struct TestAddresses {
  std::optional<std::filesystem::path> trusted_roots;
  std::optional<std::string> update_feed;
  std::optional<std::string> service_base;
};

TestAddresses test_addresses();

}  // namespace orvane

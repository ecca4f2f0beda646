/*
 * Exports the module's entry under a C name with default visibility so the loader can find it; a
 * null path keeps the system's roots.
 */
#include "platform/curl/http_module.h"

#include <filesystem>
#include <optional>

#include "platform/curl/curl_http_client.h"

extern "C" __attribute__((visibility("default"))) orvane::HttpClientFactory*
orvane_http_client_factory(const char* trusted_roots) {
  std::optional<std::filesystem::path> roots;
  if (trusted_roots != nullptr) roots = trusted_roots;
  return new orvane::CurlHttpClientFactory(std::move(roots));
}

#pragma once

#include <filesystem>
#include <optional>

#include "core/ports/http_client.h"

namespace orvane {

// The HTTP client over libcurl, portable to every system that has libcurl.
// Redirects are followed here rather than by libcurl, so that a key header
// never reaches another origin: after a hop to another scheme, host or port
// the `secret` headers are left out for the rest of the chain, and a request
// that carries one is never sent from https to plain http (it fails instead).
class CurlHttpClientFactory final : public HttpClientFactory {
 public:
  // trusted_roots replaces the system's roots with the certificates of one
  // PEM file; only test builds pass one.
  explicit CurlHttpClientFactory(std::optional<std::filesystem::path> trusted_roots = {});

  std::expected<std::unique_ptr<HttpClient>, std::string> make_client(
      const HttpClientOptions& options) override;

 private:
  std::optional<std::filesystem::path> trusted_roots_;
};

// Whether the bytes may stand as a header's name (an RFC 9110 token) or value
// (visible bytes, blanks and tabs; no line break, NUL or other control byte).
bool valid_header_name(std::string_view name);
bool valid_header_value(std::string_view value);

}  // namespace orvane

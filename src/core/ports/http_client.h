#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct HttpHeader {
  std::string name;
  std::string value;
  // A header that carries a key (Authorization, an API key header). It is sent
  // only to the scheme, host and port of the first request; a request that
  // carries one is not followed from https to http (it fails instead).
  bool secret = false;
  bool operator==(const HttpHeader&) const = default;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order.
  std::vector<HttpHeader> headers;
  std::string body;
  bool operator==(const HttpRequest&) const = default;
};

// The final answer after redirects.
struct HttpResponse {
  std::uint16_t status = 0;
  std::string body;
  bool operator==(const HttpResponse&) const = default;
};

// A connection that failed (refused, time-out, TLS, proxy, a request that
// could not be built) is an error text; any HTTP status is a response.
using HttpResult = std::expected<HttpResponse, std::string>;

// Whether the request got an answer with a 2xx status.
inline bool succeeded(const HttpResult& result) {
  return result && result->status >= 200 && result->status <= 299;
}

struct HttpClientOptions {
  // For one whole request, from connecting to the last byte of the body;
  // none means no limit.
  std::optional<std::chrono::milliseconds> timeout = std::chrono::seconds(10);
  // No User-Agent header unless set here or by the request.
  std::optional<std::string> user_agent;
  int max_redirects = 10;
  // An answer whose body grows past this many bytes fails the request, as a
  // time-out does: nothing the program asks for comes near it.
  std::size_t max_body_bytes = 8 * 1024 * 1024;
  // A redirect from https to http fails, as for a request that carries a key.
  bool https_only_redirects = false;
  bool operator==(const HttpClientOptions&) const = default;
};

// One client: its requests may share connections. Not shared between threads.
// "Accept: */*" is sent unless the request sets its own; proxies come from the
// environment; TLS is checked against the system's roots.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Blocks until the answer or the failure.
  virtual HttpResult send(const HttpRequest& request) = 0;
};

// Makes clients; any thread.
class HttpClientFactory {
 public:
  virtual ~HttpClientFactory() = default;
  // An error text when no client can be built with these options.
  virtual std::expected<std::unique_ptr<HttpClient>, std::string> make_client(
      const HttpClientOptions& options) = 0;
};

}  // namespace orvane

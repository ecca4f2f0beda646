#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ports/http_client.h"
#include "integrations/integration_context.h"
#include "integrations/integration_event.h"
#include "integrations/service_json.h"

namespace orvane {

// Each request of a check is limited to this, from connecting to the last
// byte of the body.
inline constexpr std::chrono::seconds CHECK_REQUEST_LIMIT{10};

// The client of one check run: 10 s per request, the client's usual redirects,
// no User-Agent. When no such client can be made, one without the time limit;
// the factory's error text when neither can be made.
std::expected<std::unique_ptr<HttpClient>, std::string> check_client(IntegrationContext& context);

// A request with "Authorization" (marked as a key) first, then the service's
// own headers in their order.
HttpRequest authorized_request(std::string method, std::string url, std::string authorization,
                               std::vector<HttpHeader> headers = {}, std::string body = {});

// What a single-request service (Cal.com, Notion, Resend, Vercel) asks and how
// its answer becomes the data record and, for Vercel, an outcome.
struct ServiceCheck {
  std::string_view id;
  std::string_view key_name;
  std::string method;
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  std::string_view forbidden_text;
  std::function<Json(const Json& body)> data;
  // None for a service whose answers raise no event.
  std::function<std::optional<IntegrationOutcome>(const Json& data)> outcome = nullptr;
};

// Key, client, one request, and one event: the refusal's text or the data.
// No key or a failed connection ends it without an event.
void run_service_check(IntegrationContext& context, ServiceCheck check);

}  // namespace orvane

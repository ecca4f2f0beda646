/*
 * Shared steps of a service check. check_client builds the client, authorized_request puts
 * Authorization first, and run_service_check reads the key, sends one request and emits one
 * payload holding either an error text or the mapped data.
 */
#include "integrations/check_request.h"

#include "integrations/secret_keys.h"

namespace orvane {

std::expected<std::unique_ptr<HttpClient>, std::string> check_client(IntegrationContext& context) {
  HttpClientOptions options;
  options.timeout = CHECK_REQUEST_LIMIT;
  // A factory that cannot honour the time limit gets a second try without it; that try's error
  // then stands.
  if (auto client = context.http.make_client(options)) return client;
  options.timeout.reset();
  return context.http.make_client(options);
}

HttpRequest authorized_request(std::string method, std::string url, std::string authorization,
                               std::vector<HttpHeader> headers, std::string body) {
  HttpRequest request{std::move(method), std::move(url), {}, std::move(body)};
  request.headers.push_back({"Authorization", std::move(authorization), true});
  for (HttpHeader& header : headers) request.headers.push_back(std::move(header));
  return request;
}

void run_service_check(IntegrationContext& context, ServiceCheck check) {
  const auto key = read_secret(context.credentials, check.key_name);
  // Without a key, a client or an answer the check ends with no event at all.
  if (!key) return;
  const auto client = check_client(context);
  if (!client) return;
  const auto answer = (*client)->send(
      authorized_request(std::move(check.method), std::move(check.url), "Bearer " + *key,
                         std::move(check.headers), std::move(check.body)));
  if (!answer) return;
  IntegrationPayload payload;
  payload.id = check.id;
  if (!succeeded(answer)) {
    payload.error = http_error_text(answer->status, check.forbidden_text);
  } else {
    Json data = check.data(body_or_empty(answer->body));
    // The outcome reads the mapped data before it is moved into the payload.
    if (check.outcome) payload.event = check.outcome(data);
    payload.data = std::move(data);
  }
  emit_integration(context.shell, std::move(payload));
}

}  // namespace orvane

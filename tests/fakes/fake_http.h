#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace orvane::testing {

// HTTP in memory: answers by exact URL (or from a handler), and a record of
// every client made and every request sent through each, byte for byte. A
// body past the client's cap fails as the real client fails it.
class FakeHttp final : public HttpClientFactory {
 public:
  struct Sent {
    int client = 0;  // the number of the client, from 1 in making order
    HttpRequest request;
  };

  static HttpResult reply(std::uint16_t status, std::string body = "") {
    return HttpResponse{status, std::move(body)};
  }
  static HttpResult no_connection(std::string text = "connection refused") {
    return std::unexpected(std::move(text));
  }

  // The answer to every request for the URL; a URL without one fails to connect.
  void answer(const std::string& url, HttpResult result) {
    std::lock_guard guard(lock_);
    answers_.insert_or_assign(url, std::move(result));
  }
  // Asked first, before the answers by URL, when set.
  void handle(std::function<std::optional<HttpResult>(const HttpRequest&)> handler) {
    std::lock_guard guard(lock_);
    handler_ = std::move(handler);
  }
  // The next `count` clients cannot be made.
  void fail_next_clients(int count) {
    std::lock_guard guard(lock_);
    failing_clients_ = count;
  }

  std::vector<Sent> sent() const {
    std::lock_guard guard(lock_);
    return sent_;
  }
  std::vector<std::string> sent_urls() const {
    std::vector<std::string> urls;
    for (const Sent& one : sent()) urls.push_back(one.request.url);
    return urls;
  }
  // The options of every client made, in order.
  std::vector<HttpClientOptions> clients() const {
    std::lock_guard guard(lock_);
    return made_;
  }

  std::expected<std::unique_ptr<HttpClient>, std::string> make_client(
      const HttpClientOptions& options) override {
    std::lock_guard guard(lock_);
    if (failing_clients_ > 0) {
      --failing_clients_;
      return std::unexpected(std::string("no client"));
    }
    made_.push_back(options);
    return std::make_unique<Client>(*this, static_cast<int>(made_.size()), options.max_body_bytes);
  }

 private:
  class Client final : public HttpClient {
   public:
    Client(FakeHttp& owner, int number, std::size_t max_body_bytes)
        : owner_(owner), number_(number), max_body_bytes_(max_body_bytes) {}
    HttpResult send(const HttpRequest& request) override {
      HttpResult result = owner_.answer_for(number_, request);
      if (result && result->body.size() > max_body_bytes_) {
        return std::unexpected("the answer is larger than " + std::to_string(max_body_bytes_) +
                               " bytes");
      }
      return result;
    }

   private:
    FakeHttp& owner_;
    int number_;
    std::size_t max_body_bytes_;
  };

  HttpResult answer_for(int client, const HttpRequest& request) {
    std::function<std::optional<HttpResult>(const HttpRequest&)> handler;
    {
      std::lock_guard guard(lock_);
      sent_.push_back({client, request});
      handler = handler_;
    }
    if (handler) {
      if (auto handled = handler(request)) return *handled;
    }
    std::lock_guard guard(lock_);
    const auto found = answers_.find(request.url);
    if (found == answers_.end()) return no_connection("no route to " + request.url);
    return found->second;
  }

  mutable std::mutex lock_;
  std::map<std::string, HttpResult> answers_;
  std::function<std::optional<HttpResult>(const HttpRequest&)> handler_;
  int failing_clients_ = 0;
  std::vector<HttpClientOptions> made_;
  std::vector<Sent> sent_;
};

}  // namespace orvane::testing

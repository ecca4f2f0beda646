#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace orvane::testing {

// Makes clients that answer from a function the test sets, and remembers the
// options of every client made and every request sent. Any thread.
class FakeHttpClientFactory final : public HttpClientFactory {
 public:
  using Answer = std::function<HttpResult(const HttpRequest&)>;

  // Every request gets this answer; a 200 with an empty body until set.
  void answer_with(Answer answer) {
    std::lock_guard guard(lock_);
    answer_ = std::move(answer);
  }
  void answer_status(std::uint16_t status, std::string body) {
    answer_with([status, body](const HttpRequest&) { return HttpResponse{status, body}; });
  }
  // make_client fails with this text while set.
  void fail_clients(std::optional<std::string> error) {
    std::lock_guard guard(lock_);
    client_error_ = std::move(error);
  }

  std::vector<HttpClientOptions> options() {
    std::lock_guard guard(lock_);
    return options_;
  }
  std::vector<HttpRequest> requests() {
    std::lock_guard guard(lock_);
    return requests_;
  }

  std::expected<std::unique_ptr<HttpClient>, std::string> make_client(
      const HttpClientOptions& options) override {
    std::lock_guard guard(lock_);
    options_.push_back(options);
    if (client_error_) return std::unexpected(*client_error_);
    return std::make_unique<Client>(*this);
  }

 private:
  class Client final : public HttpClient {
   public:
    explicit Client(FakeHttpClientFactory& factory) : factory_(factory) {}
    HttpResult send(const HttpRequest& request) override { return factory_.answer(request); }

   private:
    FakeHttpClientFactory& factory_;
  };

  HttpResult answer(const HttpRequest& request) {
    Answer answer;
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
      answer = answer_;
    }
    if (!answer) return HttpResponse{200, ""};
    return answer(request);
  }

  std::mutex lock_;
  Answer answer_;
  std::optional<std::string> client_error_;
  std::vector<HttpClientOptions> options_;
  std::vector<HttpRequest> requests_;
};

}  // namespace orvane::testing

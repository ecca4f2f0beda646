#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::testing {

// One request as the server read it off the wire.
struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), or nothing.
  std::optional<std::string> header(std::string_view name) const;
};

struct ServerReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // After the body, this many more bytes ("x"), counted in Content-Length and
  // made as they are sent: an endless-looking answer that holds no memory.
  // Sending stops when the client goes away.
  std::uint64_t streamed_bytes = 0;
};

// An HTTP server on 127.0.0.1 with a port of its own, on a thread of its own,
// for tests of real clients. Https uses a self-signed certificate made for the
// process (names localhost and 127.0.0.1) that only clients given
// certificate_file() trust. Silent accepts connections and never answers.
class LoopbackServer {
 public:
  enum class Mode { Https, Http, Silent };
  using Handler = std::function<ServerReply(const ReceivedRequest&)>;

  LoopbackServer(Mode mode, Handler handler);
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:{port}" (http for Http and Silent).
  std::string base_url() const;
  // Every request answered so far, in order.
  std::vector<ReceivedRequest> requests() const;
  // Connections accepted so far.
  int connections() const { return connections_.load(); }

  // The PEM file of the test certificate.
  static const std::filesystem::path& certificate_file();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Mode mode_;
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
};

}  // namespace orvane::testing

#include "support/loopback_server.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/ssl.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace orvane::testing {
namespace {

using asio::ip::tcp;

// The process's self-signed certificate and its key, made once.
struct TestCertificate {
  // The P-256 key, the certificate and its PEM file are freed or removed together in the
  // destructor.
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  std::filesystem::path file;

  TestCertificate() {
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("no test key");
    // The value 2 selects X.509 version 3, which the extensions below require.
    X509_set_version(certificate, 2);
    std::random_device seed;
    // A random serial, masked to stay positive within a long.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(seed() & 0x7fffffff));
    // The certificate is valid from an hour before creation to a week after.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Orvane loopback test"), -1,
                               -1, 0);
    // Issuer equals subject: the certificate signs itself, so it can serve as its own trusted
    // root.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
          std::pair{NID_subject_key_identifier, "hash"},
          std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      if (!extension) throw std::runtime_error("no test certificate extension");
      X509_add_ext(certificate, extension, -1);
      X509_EXTENSION_free(extension);
    }
    if (X509_sign(certificate, key, EVP_sha256()) == 0) throw std::runtime_error("unsigned");

    // A random number in the file name keeps separate test processes from overwriting each other's
    // file.
    file = std::filesystem::temp_directory_path() /
           ("orvane-test-root-" + std::to_string(seed()) + ".pem");
    BIO* out = BIO_new_file(file.string().c_str(), "w");
    if (!out) throw std::runtime_error("no certificate file");
    PEM_write_bio_X509(out, certificate);
    BIO_free(out);
  }
  ~TestCertificate() {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    X509_free(certificate);
    EVP_PKEY_free(key);
  }
};

// Created on the first HTTPS server or the first certificate_file call, and destroyed at process
// exit, which removes the file.
TestCertificate& test_certificate() {
  static TestCertificate made;
  return made;
}

// Strips spaces and tabs from the front, and spaces, tabs and CR from the end: " 12\r" gives "12".
// An all-blank value gives "".
std::string trim(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Reason phrase for the status line; codes not listed get "Status".
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Reads one request, records it and writes the handler's reply, over any
// stream. The record comes first, so a client that has its answer finds its
// request recorded.
template <typename Stream, typename Record>
void serve_one(Stream& stream, const LoopbackServer::Handler& handler, const Record& record) {
  asio::streambuf buffer;
  asio::error_code error;
  // If no blank line arrives, nothing is answered or recorded and the connection is closed.
  const std::size_t head_size = asio::read_until(stream, buffer, "\r\n\r\n", error);
  if (error) return;
  std::string head(asio::buffers_begin(buffer.data()),
                   asio::buffers_begin(buffer.data()) + static_cast<std::ptrdiff_t>(head_size));
  buffer.consume(head_size);

  ReceivedRequest request;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  std::istringstream first(line);
  // Only the method and the target are read from the request line.
  first >> request.method >> request.target;
  std::size_t length = 0;
  // getline leaves the CR in place, so the blank line that ends the head reads as "\r".
  while (std::getline(lines, line) && line != "\r") {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto name = line.substr(0, colon);
    auto value = trim(line.substr(colon + 1));
    std::string lower = name;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "content-length") length = std::stoul(value);
    // Header names keep their original case; header() compares them case-insensitively.
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  // Reads only the bytes still missing from Content-Length. Without that header the body is empty.
  if (buffer.size() < length)
    asio::read(stream, buffer, asio::transfer_exactly(length - buffer.size()), error);
  // The min keeps a short read from running past what actually arrived.
  request.body.assign(asio::buffers_begin(buffer.data()),
                      asio::buffers_begin(buffer.data()) +
                          static_cast<std::ptrdiff_t>(std::min(length, buffer.size())));

  const ServerReply reply = handler(request);
  record(request);
  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  // Content-Length also counts the filler bytes streamed after the body.
  out += "Content-Length: " + std::to_string(reply.body.size() + reply.streamed_bytes) +
         "\r\nConnection: close\r\n\r\n";
  out += reply.body;
  asio::write(stream, asio::buffer(out), error);
  const std::string chunk(64 * 1024, 'x');
  // The filler goes out in 64 KiB chunks of 'x': 100000 streamed bytes are sent as 65536, then
  // 34464. Sending stops at the first write error.
  for (std::uint64_t left = reply.streamed_bytes; left > 0 && !error;) {
    const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    asio::write(stream, asio::buffer(chunk.data(), now), error);
    left -= now;
  }
}

}  // namespace

// Returns the first header whose name matches in any case.
std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  };
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return value;
  }
  return std::nullopt;
}

// Shared by the constructor, the server thread and the destructor. lock guards received and held,
// and stopping ends the accept loop.
struct LoopbackServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::ssl::context tls{asio::ssl::context::tls_server};
  Handler handler;
  std::atomic<bool> stopping{false};
  mutable std::mutex lock;
  std::vector<ReceivedRequest> received;
  std::vector<tcp::socket> held;  // Silent mode's open connections
  std::thread thread;
};

LoopbackServer::LoopbackServer(Mode mode, Handler handler)
    : impl_(std::make_unique<Impl>()), mode_(mode) {
  impl_->handler = std::move(handler);
  if (mode == Mode::Https) {
    TestCertificate& made = test_certificate();
    SSL_CTX_use_certificate(impl_->tls.native_handle(), made.certificate);
    SSL_CTX_use_PrivateKey(impl_->tls.native_handle(), made.key);
  }
  // Port 0 lets the system pick a free port; port_ keeps the one actually bound.
  const tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(local.protocol());
  impl_->acceptor.bind(local);
  impl_->acceptor.listen();
  port_ = impl_->acceptor.local_endpoint().port();

  // Serves connections one after another on this thread; a slow handler delays the next client.
  impl_->thread = std::thread([this] {
    Impl& impl = *impl_;
    while (!impl.stopping.load()) {
      tcp::socket socket(impl.io);
      asio::error_code error;
      impl.acceptor.accept(socket, error);
      // The destructor's wake-up connection arrives with stopping already set, so it is dropped
      // without being served.
      if (error || impl.stopping.load()) break;
      // Counts every accepted connection, including held silent ones.
      ++connections_;
      const auto record = [&impl](const ReceivedRequest& request) {
        std::lock_guard guard(impl.lock);
        impl.received.push_back(request);
      };
      // Silent mode never reads or replies. The socket stays open in held until the server is
      // destroyed, so clients wait for their own time-outs.
      if (mode_ == Mode::Silent) {
        std::lock_guard guard(impl.lock);
        impl.held.push_back(std::move(socket));
        continue;
      }
      if (mode_ == Mode::Http) {
        serve_one(socket, impl.handler, record);
      } else {
        // The TLS stream only refers to the socket, so closing the socket below also closes it.
        asio::ssl::stream<tcp::socket&> tls(socket, impl.tls);
        tls.handshake(asio::ssl::stream_base::server, error);
        if (!error) {
          serve_one(tls, impl.handler, record);
          // Sends close_notify without waiting for the client's.
          SSL_shutdown(tls.native_handle());
        }
      }
      socket.close(error);
    }
  });
}

LoopbackServer::~LoopbackServer() {
  // stopping has to be set before the wake-up connection, or the loop would serve that connection
  // and block on accept again.
  impl_->stopping.store(true);
  // A connection of our own wakes the blocking accept.
  asio::error_code error;
  tcp::socket wake(impl_->io);
  wake.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), error);
  // Joins only after the loop has seen stopping, and then closes the acceptor.
  impl_->thread.join();
  impl_->acceptor.close(error);
}

std::string LoopbackServer::base_url() const {
  return std::string(mode_ == Mode::Https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
  std::lock_guard guard(impl_->lock);
  // Returns a copy under the lock, so the caller can read it while the server thread keeps
  // recording.
  return impl_->received;
}

// Calling this alone creates the certificate and its file, even if no HTTPS server exists yet.
const std::filesystem::path& LoopbackServer::certificate_file() { return test_certificate().file; }

}  // namespace orvane::testing

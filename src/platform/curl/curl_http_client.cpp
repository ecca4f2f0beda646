/*
 * Implements the HTTP client over one reused libcurl easy handle per client. send checks the
 * request and then loops. On each hop, perform resets the handle and sets options and headers,
 * using the time left until a deadline shared by the whole chain. It returns the status, the
 * capped body and any redirect address. send then decides whether to follow, which method the next
 * hop uses and whether secret headers may still go. The factory initialises libcurl once per
 * process and gives each client a new handle.
 */
#include "platform/curl/curl_http_client.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

#include <curl/curl.h>

#include "core/text/ascii.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

// The easy handle of one client, reused so that its requests share
// connections.
struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// curl_global_init must run once before handles are made and is not thread-safe itself; call_once
// covers factories made on several threads.
void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool has_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  return std::ranges::any_of(
      headers, [&](const HttpHeader& header) { return ascii_iequal(header.name, name); });
}

// Scheme, host and port of an absolute http or https address.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string value(text);
  curl_free(text);
  return value;
}

std::expected<Origin, std::string> origin_of(const std::string& address) {
  Url url(curl_url());
  if (!url) return std::unexpected(std::string("out of memory"));
  if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
    return std::unexpected(std::string("invalid URL"));
  }
  Origin origin{ascii_lower(url_part(url.get(), CURLUPART_SCHEME)),
                ascii_lower(url_part(url.get(), CURLUPART_HOST)),
                url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
  if (origin.scheme != "http" && origin.scheme != "https") {
    return std::unexpected("unsupported URL scheme " + origin.scheme);
  }
  if (origin.host.empty()) return std::unexpected(std::string("URL without a host"));
  return origin;
}

// The body as it arrives, up to its cap: past it the transfer is ended.
struct BodySink {
  std::string text;
  std::size_t cap = 0;
  bool over_cap = false;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto& sink = *static_cast<BodySink*>(target);
  const std::size_t bytes = size * count;
  // The text never exceeds cap, so the subtraction cannot wrap: with cap 10 and 8 bytes held, a
  // 3-byte chunk ends the transfer.
  if (bytes > sink.cap - sink.text.size()) {
    sink.over_cap = true;
    return 0;  // fewer bytes than given: libcurl ends the transfer
  }
  sink.text.append(data, bytes);
  return bytes;
}

std::string over_cap_text(std::size_t cap) {
  return "the answer is larger than " + std::to_string(cap) + " bytes";
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(Easy handle, HttpClientOptions options,
                 std::optional<std::filesystem::path> trusted_roots)
      : handle_(std::move(handle)),
        options_(std::move(options)),
        trusted_roots_(std::move(trusted_roots)) {}

  HttpResult send(const HttpRequest& request) override {
    if (auto invalid = check_request(request)) return std::unexpected(std::move(*invalid));
    auto first_origin = origin_of(request.url);
    if (!first_origin) return std::unexpected(first_origin.error());

    // Without a time limit the deadline never comes.
    const Clock::time_point deadline =
        options_.timeout ? Clock::now() + *options_.timeout : Clock::time_point::max();
    // This is decided once, from the first request, so a key-carrying request keeps the https rule
    // even after its keys have been dropped.
    const bool carries_key =
        std::ranges::any_of(request.headers, [](const HttpHeader& h) { return h.secret; });
    HttpRequest hop = request;
    Origin origin = *first_origin;
    bool keys_allowed = true;

    // redirects counts the hops already followed: with max_redirects 2, two redirects are followed
    // and a third redirect answer fails.
    for (int redirects = 0;; ++redirects) {
      std::string location;
      auto answer = perform(hop, keys_allowed, deadline, location);
      if (!answer) return answer;
      // A redirect status without an address goes back to the caller as an ordinary answer.
      if (!is_redirect(answer->status) || location.empty()) return answer;
      if (redirects >= options_.max_redirects) {
        return std::unexpected("too many redirects (more than " +
                               std::to_string(options_.max_redirects) + ")");
      }
      auto next = origin_of(location);
      if (!next) return std::unexpected("redirect to an unusable address: " + next.error());
      // The scheme check compares with the hop just made, so a redirect from http to http is
      // always allowed.
      const bool keep_https = carries_key || options_.https_only_redirects;
      if (keep_https && origin.scheme == "https" && next->scheme == "http") {
        return std::unexpected(std::string("redirect from https to http refused"));
      }
      // Once the chain has left the first origin, keys stay behind even
      // should it come back.
      if (*next != *first_origin) keys_allowed = false;
      origin = *next;
      hop.url = std::move(location);
      // 303 turns every method but HEAD into GET; 301 and 302 turn only POST into GET; 307 and 308
      // keep the method and the body.
      const bool to_get =
          answer->status == 303
              ? hop.method != "HEAD"
              : (answer->status == 301 || answer->status == 302) && hop.method == "POST";
      if (to_get) {
        hop.method = "GET";
        hop.body.clear();
        // The body is gone, so headers describing it would be wrong.
        std::erase_if(hop.headers, [](const HttpHeader& h) {
          return ascii_iequal(h.name, "Content-Type") || ascii_iequal(h.name, "Content-Length");
        });
      }
    }
  }

 private:
  static std::optional<std::string> check_request(const HttpRequest& request) {
    // The method is checked as a token because any method other than GET, HEAD or POST reaches
    // libcurl as a custom request line.
    if (!valid_header_name(request.method)) return "invalid request method";
    for (const HttpHeader& header : request.headers) {
      // The value is never quoted: it may be a key.
      if (!valid_header_name(header.name)) return "invalid header name";
      if (!valid_header_value(header.value)) {
        return "the value of header " + header.name + " holds a byte no header may hold";
      }
    }
    return std::nullopt;
  }

  // One request without following its redirect; location gets the absolute
  // address a redirect points to.
  HttpResult perform(const HttpRequest& hop, bool keys_allowed, Clock::time_point deadline,
                     std::string& location) {
    CURL* curl = handle_.get();
    // Reset clears the previous hop's options, while the handle keeps its connection cache for
    // redirects and later requests.
    curl_easy_reset(curl);

    long timeout_ms = 0;
    // The time left is recomputed for each hop, so the whole chain shares one limit; a timeout_ms
    // of 0 tells libcurl there is no limit.
    if (deadline != Clock::time_point::max()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::unexpected(std::string("operation timed out"));
      timeout_ms = static_cast<long>(left);
    }

    HeaderList headers;
    const auto add = [&headers](const std::string& line) {
      // curl_slist_append returns the head of the grown list, which still holds the old nodes, so
      // the old owner is released rather than freed; on failure, the old list stays owned and is
      // freed on return.
      curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
      if (!grown) return false;
      (void)headers.release();
      headers.reset(grown);
      return true;
    };
    bool built = true;
    for (const HttpHeader& header : hop.headers) {
      if (header.secret && !keys_allowed) continue;
      // "Name;" is libcurl's form of a header with an empty value.
      built = built &&
              add(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (!has_header(hop.headers, "Accept")) built = built && add("Accept: */*");
    // No "Expect: 100-continue" round trip before a body.
    built = built && add("Expect:");
    if (!built) return std::unexpected(std::string("out of memory"));

    BodySink body{{}, options_.max_body_bytes, false};
    std::array<char, CURL_ERROR_SIZE> error{};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl never follows a redirect itself; send does, so that it can drop keys and check
    // schemes.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // With signals off, libcurl installs no signal handler for its time-outs, which a
    // multithreaded program needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (options_.user_agent && !has_header(hop.headers, "User-Agent")) {
      curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent->c_str());
    }
    if (trusted_roots_) {
      curl_easy_setopt(curl, CURLOPT_CAINFO, trusted_roots_->string().c_str());
      // Clearing CAPATH leaves the one PEM file as the only source of roots.
      curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
#ifdef _WIN32
    // On Windows, libcurl is also told to use the system's certificate store.
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif

    if (hop.method == "GET") {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
      // libcurl does not copy POSTFIELDS; hop.body lives through curl_easy_perform because the
      // caller holds hop.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hop.body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
      // PUT, DELETE and other methods send the body under their own request line.
      if (hop.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    }

    const CURLcode code = curl_easy_perform(curl);
    // Nothing of the request outlives this call in the handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    // An over-cap body also makes curl_easy_perform fail, so this check comes first, to report the
    // cap rather than a write error.
    if (body.over_cap) return std::unexpected(over_cap_text(body.cap));
    if (code != CURLE_OK) {
      // The buffer's detail is preferred; when libcurl left the buffer empty, the generic text for
      // the code is used.
      return std::unexpected(std::string(error[0] ? error.data() : curl_easy_strerror(code)));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* redirect = nullptr;
    // libcurl resolves the Location header against the request address, so location is absolute;
    // it stays empty when there is no redirect.
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) {
      location = redirect;
    }
    return HttpResponse{static_cast<std::uint16_t>(status), std::move(body.text)};
  }

  Easy handle_;
  HttpClientOptions options_;
  std::optional<std::filesystem::path> trusted_roots_;
};

bool token_byte(unsigned char c) {
  static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         extra.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool valid_header_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return token_byte(static_cast<unsigned char>(c));
  });
}

bool valid_header_value(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and up pass, so UTF-8 text is allowed; CR, LF, NUL and DEL are not.
    return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
  });
}

CurlHttpClientFactory::CurlHttpClientFactory(std::optional<std::filesystem::path> trusted_roots)
    : trusted_roots_(std::move(trusted_roots)) {
  initialise_curl_once();
}

std::expected<std::unique_ptr<HttpClient>, std::string> CurlHttpClientFactory::make_client(
    const HttpClientOptions& options) {
  // A zero or negative time-out would put the deadline in the past, so every send would fail at
  // once.
  if (options.timeout && options.timeout->count() <= 0) {
    return std::unexpected(std::string("the time-out must be positive"));
  }
  Easy handle(curl_easy_init());
  if (!handle) return std::unexpected(std::string("libcurl could not make a handle"));
  // Each client gets its own handle, and with it its own connections.
  return std::make_unique<CurlHttpClient>(std::move(handle), options, trusted_roots_);
}

}  // namespace orvane

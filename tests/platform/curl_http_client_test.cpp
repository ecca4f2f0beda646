/*
 * Drives the curl-backed HttpClient against local LoopbackServer instances, each of which records
 * every request and connection it receives. Clients come from a factory that trusts the loopback
 * certificate file, so TLS to those servers verifies. The tests check what goes on the wire, and
 * which answers count as answers and which as failures. They also cover how a header flagged as a
 * key is kept or withheld across redirects, and the limits on body size, redirect count and time.
 * Validation happens before any connection is made.
 */
#include "platform/curl/curl_http_client.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "support/loopback_server.h"
#include "support/process_memory.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using Mode = LoopbackServer::Mode;

// Status 200, no extra headers, and the given body, which defaults to "done".
ServerReply ok_reply(std::string body = "done") { return {200, {}, std::move(body)}; }

class CurlHttpClientTest : public ::testing::Test {
 protected:
  // A failed make_client is recorded as a test failure by EXPECT_TRUE and returns nullptr.
  std::unique_ptr<HttpClient> client(HttpClientOptions options = {}) {
    auto made = factory.make_client(options);
    EXPECT_TRUE(made.has_value());
    return made ? std::move(*made) : nullptr;
  }

  // Trusting only this certificate file lets the loopback servers' TLS succeed; the test with
  // system roots below shows the same server refused without it.
  CurlHttpClientFactory factory{LoopbackServer::certificate_file()};
};

TEST_F(CurlHttpClientTest, SendsTheRequestAsGivenAndReturnsTheAnswer) {
  LoopbackServer server(Mode::Https, [](const ReceivedRequest&) { return ok_reply("{\"a\":1}"); });
  // The true on Authorization flags it as the key; the redirect tests below show such a header
  // withheld where the unflagged ones are still sent.
  HttpRequest request{"POST",
                      server.base_url() + "/v1/search?x=1",
                      {{"Authorization", "Bearer  k e y ", true},
                       {"Notion-Version", "2022-06-28"},
                       {"Content-Type", "application/json"}},
                      R"({"page_size":3})"};
  auto answer = client()->send(request);

  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "{\"a\":1}");
  const auto got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].target, "/v1/search?x=1");
  EXPECT_EQ(got[0].body, R"({"page_size":3})");
  // The request's headers in their order, then the client's Accept; no
  // User-Agent unless asked for.
  std::vector<std::string> names;
  for (const auto& [name, value] : got[0].headers) names.push_back(name);
  const auto at = [&](std::string_view name) {
    return std::ranges::find(names, name) - names.begin();
  };
  EXPECT_LT(at("Authorization"), at("Notion-Version"));
  EXPECT_LT(at("Notion-Version"), at("Content-Type"));
  // The value arrives without its trailing space, while the double space inside it survives.
  EXPECT_EQ(got[0].header("Authorization"), "Bearer  k e y");
  EXPECT_EQ(got[0].header("Accept"), "*/*");
  EXPECT_FALSE(got[0].header("User-Agent").has_value());
  EXPECT_FALSE(got[0].header("Expect").has_value());
}

TEST_F(CurlHttpClientTest, AUserAgentAndAnAcceptOfTheRequestAreSent) {
  LoopbackServer server(Mode::Https, [](const ReceivedRequest&) { return ok_reply(); });
  HttpClientOptions options;
  options.user_agent = "Orvane/1.0.2";
  auto answer = client(options)->send(
      {"GET", server.base_url() + "/feed", {{"Accept", "application/json"}}, ""});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  const auto got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].header("User-Agent"), "Orvane/1.0.2");
  EXPECT_EQ(got[0].header("Accept"), "application/json");
}

TEST_F(CurlHttpClientTest, RefusalsAndServerErrorsAreAnswersNotFailures) {
  // Each status gets a fresh server; a refusal or a 5xx comes back as a value carrying its status
  // and body, not as an error.
  for (const int status : {401, 403, 404, 500}) {
    LoopbackServer server(Mode::Https, [status](const ReceivedRequest&) {
      return ServerReply{status, {}, "no"};
    });
    auto answer = client()->send({"GET", server.base_url() + "/user", {}, ""});
    ASSERT_TRUE(answer.has_value()) << status << ": " << answer.error();
    EXPECT_EQ(answer->status, status);
    EXPECT_EQ(answer->body, "no");
  }
}

TEST_F(CurlHttpClientTest, FollowsRedirectsOnTheSameOriginWithTheKey) {
  LoopbackServer server(Mode::Https, [](const ReceivedRequest& request) {
    if (request.target == "/start") return ServerReply{302, {{"Location", "/middle"}}, ""};
    if (request.target == "/middle") return ServerReply{303, {{"Location", "/end"}}, ""};
    return ok_reply("end");
  });
  auto answer =
      client()->send({"POST",
                      server.base_url() + "/start",
                      {{"Authorization", "Bearer k", true}, {"Content-Type", "application/json"}},
                      "{}"});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->body, "end");
  const auto got = server.requests();
  // Three requests: /start, /middle and /end, all on one origin.
  ASSERT_EQ(got.size(), 3u);
  // A 302 or 303 after a POST continues as a GET, which drops the body and its Content-Type.
  EXPECT_EQ(got[1].method, "GET");  // a 302 answer to a POST
  EXPECT_EQ(got[2].method, "GET");
  EXPECT_EQ(got[2].body, "");
  EXPECT_FALSE(got[2].header("Content-Type").has_value());
  for (const auto& request : got) EXPECT_EQ(request.header("Authorization"), "Bearer k");
}

TEST_F(CurlHttpClientTest, ARedirectToAnotherOriginLeavesTheKeyBehindForGood) {
  LoopbackServer first(Mode::Https, [](const ReceivedRequest& request) {
    if (request.target == "/back") return ok_reply("back");
    // Any other target gets a default-constructed reply.
    return ServerReply{};
  });
  LoopbackServer other(Mode::Https, [&first](const ReceivedRequest&) {
    // "localhost" is another host name than 127.0.0.1, and the port differs.
    return ServerReply{307, {{"Location", first.base_url() + "/back"}}, ""};
  });
  const std::string start = "https://localhost:" + std::to_string(other.port()) + "/v6/deployments";
  auto answer = client()->send(
      {"GET", start, {{"Authorization", "Bearer k", true}, {"Accept", "application/json"}}, ""});

  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->body, "back");
  ASSERT_EQ(other.requests().size(), 1u);
  // The first server gets the key, since the request was addressed to it.
  EXPECT_EQ(other.requests()[0].header("Authorization"), "Bearer k");
  ASSERT_EQ(first.requests().size(), 1u);
  // After the cross-origin hop the key is gone, while the unflagged Accept still travels.
  EXPECT_FALSE(first.requests()[0].header("Authorization").has_value());
  EXPECT_EQ(first.requests()[0].header("Accept"), "application/json");
}

TEST_F(CurlHttpClientTest, AKeyIsNeverSentFromHttpsToHttp) {
  LoopbackServer plain(Mode::Http, [](const ReceivedRequest&) { return ok_reply("plain"); });
  LoopbackServer secure(Mode::Https, [&plain](const ReceivedRequest&) {
    return ServerReply{302, {{"Location", plain.base_url() + "/x"}}, ""};
  });

  auto with_key =
      client()->send({"GET", secure.base_url() + "/", {{"X-N8N-API-KEY", "k", true}}, ""});
  // A key-bearing request is refused rather than followed to plain http, and the plain server sees
  // no connection at all.
  EXPECT_FALSE(with_key.has_value());
  EXPECT_EQ(plain.connections(), 0);

  // A client that keeps to https refuses it without a key too.
  HttpClientOptions https_only;
  // With this option the downgrade is refused even when no key is present, with this exact error
  // text.
  https_only.https_only_redirects = true;
  auto kept = client(https_only)->send({"GET", secure.base_url() + "/", {}, ""});
  ASSERT_FALSE(kept.has_value());
  EXPECT_EQ(kept.error(), "redirect from https to http refused");
  EXPECT_EQ(plain.connections(), 0);

  // Without either the same chain is followed.
  auto without = client()->send({"GET", secure.base_url() + "/", {}, ""});
  ASSERT_TRUE(without.has_value()) << without.error();
  EXPECT_EQ(without->body, "plain");
}

TEST_F(CurlHttpClientTest, AnAnswerPastTheBodyCapFailsWithoutBeingHeld) {
  // A gibibyte made as it is sent, over TLS and in the clear.
  for (const Mode mode : {Mode::Https, Mode::Http}) {
    LoopbackServer server(mode, [](const ReceivedRequest&) {
      // The fourth field asks for 1 << 30 = 1073741824 bytes, generated as sent, against the
      // default cap of 8388608 = 8 MiB.
      return ServerReply{200, {}, "{", std::uint64_t{1} << 30};
    });
    HttpClientOptions options;
    options.timeout = 60s;
    const MemoryGrowth growth;
    auto answer = client(options)->send({"GET", server.base_url() + "/", {}, ""});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "the answer is larger than 8388608 bytes");
    // Growth under 64 << 20 = 67108864 bytes shows the client stopped at the cap instead of
    // buffering the answer.
    EXPECT_LT(growth.bytes(), 64u << 20);
  }
  // Up to the cap is an answer.
  LoopbackServer server(Mode::Https, [](const ReceivedRequest&) {
    // An empty body with a length of 1000 is sent as 1000 'x' bytes, as the check below expects.
    return ServerReply{200, {}, "", 1000};
  });
  HttpClientOptions small;
  // A cap equal to the body length still yields an answer, so the limit is inclusive.
  small.max_body_bytes = 1000;
  auto answer = client(small)->send({"GET", server.base_url() + "/", {}, ""});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->body, std::string(1000, 'x'));
}

TEST_F(CurlHttpClientTest, StopsAfterTheRedirectLimit) {
  LoopbackServer server(Mode::Https, [](const ReceivedRequest&) {
    return ServerReply{302, {{"Location", "/again"}}, ""};
  });
  HttpClientOptions options;
  options.max_redirects = 3;
  auto answer = client(options)->send({"GET", server.base_url() + "/", {}, ""});
  EXPECT_FALSE(answer.has_value());
  // One original request plus three followed redirects makes four; the fourth 302 is over the
  // limit and fails.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(CurlHttpClientTest, AHeaderThatNoHeaderMayHoldFailsBeforeAnythingIsSent) {
  LoopbackServer server(Mode::Https, [](const ReceivedRequest&) { return ok_reply(); });
  // LF, CR, NUL (the length of 3 keeps it in the string) and DEL each make the value unsendable,
  // and the error text must not echo the key.
  for (const std::string& key : {std::string("abc\ndef"), std::string("abc\r"),
                                 std::string("a\0b", 3), std::string("a\x7f")}) {
    auto answer = client()->send(
        {"GET", server.base_url() + "/", {{"Authorization", "Bearer " + key, true}}, ""});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().find(key), std::string::npos) << "the key is in the error text";
  }
  const HttpRequest bad_name{"GET", server.base_url() + "/", {{"Bad Name", "v"}}, ""};
  EXPECT_FALSE(client()->send(bad_name).has_value());
  // None of the five bad requests opened a connection.
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlHttpClientTest, UnusableAddressesFailWithoutSending) {
  // Unparseable text, file and ftp schemes and the empty string all fail.
  for (const std::string_view url : {"not a url", "file:///etc/passwd", "ftp://127.0.0.1/", ""}) {
    EXPECT_FALSE(client()->send({"GET", std::string(url), {}, ""}).has_value()) << url;
  }
}

TEST_F(CurlHttpClientTest, AServerThatSaysNothingEndsAtTheTimeLimit) {
  // A server that gives no reply, so only the one-second timeout can end the send.
  LoopbackServer silent(Mode::Silent, {});
  HttpClientOptions options;
  options.timeout = 1s;
  const auto started = std::chrono::steady_clock::now();
  auto answer = client(options)->send({"GET", silent.base_url() + "/", {}, ""});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(answer.has_value());
  // The lower bound allows for clock jitter below one second; the upper bound only catches a
  // timeout that was not applied.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 8s);
}

TEST(CurlHttpClientTrust, ACertificateOutsideTheSystemRootsIsRefused) {
  LoopbackServer server(Mode::Https, [](const ReceivedRequest&) { return ok_reply(); });
  // A default factory trusts only the system roots, so the loopback certificate fails verification
  // and no HTTP request is ever received.
  CurlHttpClientFactory system_roots;
  auto made = system_roots.make_client({});
  ASSERT_TRUE(made.has_value());
  EXPECT_FALSE((*made)->send({"GET", server.base_url() + "/", {}, ""}).has_value());
  EXPECT_TRUE(server.requests().empty());
}

TEST(HeaderBytes, ValuesAndNames) {
  // Tab and bytes 0x80 to 0xff are allowed in a value, as is an empty value.
  EXPECT_TRUE(valid_header_value("Bearer sk_live_\t x~\x80\xff"));
  EXPECT_TRUE(valid_header_value(""));
  // Other control bytes and DEL are rejected, each checked between two ordinary letters.
  for (const char bad : {'\n', '\r', '\0', '\x01', '\x1f', '\x7f'}) {
    EXPECT_FALSE(valid_header_value(std::string("a") + bad + "b")) << int(bad);
  }
  EXPECT_TRUE(valid_header_name("X-N8N-API-KEY"));
  // A name must be non-empty and may hold neither a colon nor a space.
  EXPECT_FALSE(valid_header_name(""));
  EXPECT_FALSE(valid_header_name("Bad:Name"));
  EXPECT_FALSE(valid_header_name("Bad Name"));
}

}  // namespace
}  // namespace orvane::testing

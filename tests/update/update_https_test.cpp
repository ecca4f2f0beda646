// The update check over the real HTTP client against a loopback HTTPS server
// whose self-signed certificate only this test trusts.
#include <mutex>

#include <gtest/gtest.h>

#include "core/desktop/tray_menu.h"
#include "fakes/fake_launcher.h"
#include "fakes/fake_shell.h"
#include "platform/curl/curl_http_client.h"
#include "support/loopback_server.h"
#include "support/process_memory.h"
#include "support/temp_env.h"
#include "update/update_check.h"
#include "update/update_loop.h"

namespace orvane {
namespace {

using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::ServerReply;

// Runs the check through the curl client against a loopback HTTPS server on its own thread. The
// server hands out a copy of reply under lock, so a test can change the answer between checks.
class UpdateFeedOverHttps : public ::testing::Test {
 protected:
  UpdateFeedOverHttps() {
    (void)shell.create_tray(TRAY_ID, TRAY_TOOLTIP, build_tray_menu(std::nullopt), {});
  }

  void serve(int status, std::string body) {
    // The server thread reads reply in its handler, so writes take the same lock.
    std::lock_guard guard(lock);
    reply = {status, {{"Content-Type", "application/json"}}, std::move(body)};
  }
  std::string log_text() const {
    return testing::read_file(folders.local() / "Orvane" / "orvane.log");
  }
  std::filesystem::path seen_file() const { return folders.roaming() / "Orvane" / "update.json"; }
  std::size_t dialogs() {
    shell.run_posted();
    return shell.dialogs.size();
  }

  testing::DataFolders folders;
  std::mutex lock;
  ServerReply reply;  // guarded by lock
  LoopbackServer server{LoopbackServer::Mode::Https, [this](const ReceivedRequest&) {
                          std::lock_guard guard(lock);
                          return reply;
                        }};
  testing::FakeShell shell;
  testing::FakeLauncher launcher;
  // The client factory is given the test certificate, the only way its TLS check accepts the
  // loopback server.
  CurlHttpClientFactory http{LoopbackServer::certificate_file()};
  Latest latest;
  Shared shared{default_settings(), std::make_shared<IslandControl>()};
  // Built after server, since members initialise in declaration order and the feed URL needs the
  // server's port.
  UpdateApp app{shell, launcher, http, latest, server.base_url() + "/version.json"};
};

TEST_F(UpdateFeedOverHttps, RefusedStatusAndEmptyRecordAreTheCheckErrors) {
  serve(503, "down for maintenance");
  auto result = check_for_update(app, false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "HTTP 503 Service Unavailable");
  // The daily check logs the failure instead of returning it.
  run_daily_check(app, shared);
  EXPECT_NE(log_text().find("update check: HTTP 503 Service Unavailable\n"), std::string::npos);

  serve(200, "{}");
  result = check_for_update(app, false);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "missing field `version` at line 1 column 2");

  // What went over the wire.
  const auto got = server.requests();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].target, "/version.json");
  // header() matches names case-insensitively and yields nullopt when absent.
  EXPECT_EQ(got[0].header("User-Agent"), "Orvane/1.0.2");
  EXPECT_EQ(got[0].header("Cache-Control"), "no-cache");
}

TEST_F(UpdateFeedOverHttps, NewVersionTwiceIsAnnouncedOnceAndTheDailyCheckStillOffersIt) {
  serve(200, R"({"version":"1.0.3","url":"https://dl.example/orvane.exe","notes":""})");
  // Found first on request: announced, not offered.
  auto result = check_for_update(app, false);
  ASSERT_TRUE(result && *result) << (result ? "" : result.error());
  EXPECT_EQ(dialogs(), 0u);
  // The daily check: not announced again, but offered.
  result = check_for_update(app, true);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ(shell.events_named("update-available").size(), 1u);
  const std::string log = log_text();
  // find equal to rfind means the line appears at most once; the next line shows it appears at
  // all.
  EXPECT_EQ(log.find("update available: 1.0.3"), log.rfind("update available: 1.0.3"));
  EXPECT_NE(log.find("update available: 1.0.3"), std::string::npos);
  ASSERT_EQ(dialogs(), 1u);
  EXPECT_EQ(shell.tray_tooltips[std::string(TRAY_ID)], "Orvane — 새 버전 1.0.3");
  shell.dialogs[0].second(true);
  EXPECT_EQ(launcher.links(), std::vector<std::string>{"https://dl.example/orvane.exe"});
}

TEST_F(UpdateFeedOverHttps, ARedirectToPlainHttpIsRefusedBeforeAnyPlainRequest) {
  // A plain-HTTP server that would answer a higher version if it were ever reached.
  LoopbackServer plain{LoopbackServer::Mode::Http, [](const ReceivedRequest&) {
                         return ServerReply{200, {}, R"({"version":"9.9.9"})"};
                       }};
  {
    std::lock_guard guard(lock);
    reply = {302, {{"Location", plain.base_url() + "/version.json"}}, ""};
  }
  const auto result = check_for_update(app, true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "redirect from https to http refused");
  // No connection reached the plain server, so the redirect was refused before it was followed.
  EXPECT_EQ(plain.connections(), 0);
  EXPECT_EQ(dialogs(), 0u);
  EXPECT_EQ(update_info(latest), nullptr);
}

TEST_F(UpdateFeedOverHttps, AFeedPastTheBodyCapFailsTheCheckWithoutBeingHeld) {
  {
    std::lock_guard guard(lock);
    // After "{", the server streams 1 GiB more bytes, 1 << 30, made as they are sent rather than
    // held in memory.
    reply = {200, {{"Content-Type", "application/json"}}, "{", std::uint64_t{1} << 30};
  }
  const testing::MemoryGrowth growth;
  const auto result = check_for_update(app, true);
  ASSERT_FALSE(result);
  // 8388608 bytes is 8 MiB, the client's body cap.
  EXPECT_EQ(result.error(), "the answer is larger than 8388608 bytes");
  // Less than 64 MiB of growth shows the answer was cut off instead of read whole.
  EXPECT_LT(growth.bytes(), 64u << 20);
}

TEST_F(UpdateFeedOverHttps, AnUpdateRecordThatIsNotJsonIsReplaced) {
  // A record that is not JSON counts as no record, so the dialog is shown and the file is
  // rewritten.
  testing::write_file(seen_file(), "asked=1.0.3");
  serve(200, R"({"version":"1.0.3"})");
  ASSERT_TRUE(check_for_update(app, true));
  EXPECT_EQ(testing::read_file(seen_file()), R"({"asked":"1.0.3"})");
  EXPECT_EQ(dialogs(), 1u);
}

}  // namespace
}  // namespace orvane

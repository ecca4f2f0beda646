// The update check against fakes of the shell, the link opener and the HTTP
// client, with the data folders in a temporary directory.
#include "update/update_check.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/desktop/tray_menu.h"
#include "fakes/fake_http.h"
#include "fakes/fake_launcher.h"
#include "fakes/fake_shell.h"
#include "support/process_memory.h"
#include "support/temp_env.h"
#include "update/release_json.h"
#include "update/update_loop.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::DataFolders;
using testing::FakeHttp;
using testing::FakeLauncher;
using testing::FakeShell;
using testing::read_file;
using testing::write_file;

// A feed answer with a release newer than the 1.0.2 the client reports in its user agent, so the
// check finds an update.
constexpr std::string_view FEED_103 =
    R"({"version":"1.0.3","url":"https://dl.example/orvane-1.0.3.exe","notes":"Faster."})";

// Builds a fixture of fakes around one UpdateApp. folders comes first, so the data-folder
// variables are set before the fakes and the app are built, and restored after they are destroyed.
// The tray is created up front so that posted tray updates have something to change.
class UpdateCheck : public ::testing::Test {
 protected:
  UpdateCheck() {
    (void)shell.create_tray(TRAY_ID, TRAY_TOOLTIP, build_tray_menu(std::nullopt), {});
    feed_answers(200, std::string(FEED_103));
  }

  // Fixes the fake's reply for the feed URL; the tests below rely on a later answer replacing an
  // earlier one.
  void feed_answers(std::uint16_t status, std::string body) {
    http.answer(app.feed_url, FakeHttp::reply(status, std::move(body)));
  }

  std::string log_text() const { return read_file(folders.local() / "Orvane" / "orvane.log"); }
  std::size_t log_count(std::string_view line) const {
    const std::string text = log_text();
    std::size_t count = 0;
    // The search resumes one past each match, so overlapping matches count: "aa" in "aaa" counts
    // 2.
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  }
  // The record of the version a dialog was already shown for.
  std::filesystem::path seen_file() const { return folders.roaming() / "Orvane" / "update.json"; }
  // Shows what the check posted to the main thread.
  std::size_t dialogs_after_posts() {
    // Runs the tasks the check posted, as the main thread would, before the dialogs are counted.
    shell.run_posted();
    return shell.dialogs.size();
  }

  DataFolders folders;
  FakeShell shell;
  FakeLauncher launcher;
  FakeHttp http;
  Latest latest;
  UpdateApp app{shell, launcher, http, latest, "https://feed.test/version.json"};
};

TEST_F(UpdateCheck, AsksTheFeedWithItsOwnClient) {
  ASSERT_TRUE(check_for_update(app, false));
  ASSERT_EQ(http.clients().size(), 1u);
  EXPECT_EQ(http.clients()[0].user_agent, "Orvane/1.0.2");
  // The expected 15 s is converted to milliseconds to match the option's type.
  EXPECT_EQ(http.clients()[0].timeout, std::chrono::milliseconds(15s));
  EXPECT_EQ(http.clients()[0].max_redirects, HttpClientOptions{}.max_redirects);
  EXPECT_TRUE(http.clients()[0].https_only_redirects);
  EXPECT_EQ(http.clients()[0].max_body_bytes, HttpClientOptions{}.max_body_bytes);
  HttpRequest expected;
  expected.url = "https://feed.test/version.json";
  expected.headers = {{"Cache-Control", "no-cache"}};
  ASSERT_EQ(http.sent().size(), 1u);
  EXPECT_EQ(http.sent()[0].request, expected);

  // Each check builds a client of its own.
  ASSERT_TRUE(check_for_update(app, false));
  // A second check adds a second client instead of reusing the first.
  EXPECT_EQ(http.clients().size(), 2u);
}

TEST_F(UpdateCheck, FailuresEndTheCheckWithOneText) {
  struct Case {
    std::function<void()> arrange;
    std::string error;
  };
  // The cases run in order on one fixture, and each arrange replaces what the one before set up;
  // every case expects only its own error text.
  const Case cases[] = {
      {[&] { http.fail_next_clients(1); }, "no client"},
      {[&] {
         http.answer(app.feed_url, FakeHttp::no_connection("Could not resolve host: feed.test"));
       },
       "Could not resolve host: feed.test"},
      {[&] { feed_answers(503, "busy"); }, "HTTP 503 Service Unavailable"},
      {[&] { feed_answers(404, std::string(FEED_103)); }, "HTTP 404 Not Found"},
      {[&] { feed_answers(599, ""); }, "HTTP 599 <unknown status code>"},
      {[&] { feed_answers(200, "{}"); }, "missing field `version` at line 1 column 2"},
  };
  for (const Case& c : cases) {
    c.arrange();
    const auto result = check_for_update(app, true);
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
  }
  // No failure may announce, offer or record anything.
  EXPECT_TRUE(shell.events.empty());
  EXPECT_EQ(dialogs_after_posts(), 0u);
  EXPECT_FALSE(std::filesystem::exists(seen_file()));
}

TEST_F(UpdateCheck, AnyStatusOfTwoHundredsIsAnAnswer) {
  // 299 is inside the 2xx range, so it is accepted like 200.
  feed_answers(299, std::string(FEED_103));
  const auto result = check_for_update(app, false);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->version, "1.0.3");
}

TEST_F(UpdateCheck, NotNewerClearsTheHeldReleaseAndSaysNothing) {
  ASSERT_TRUE(check_for_update(app, false));
  shell.run_posted();
  shell.events.clear();
  // The tray as it stands after the first check, which held 1.0.3.
  const auto tray_after_first = shell.tray_menus[std::string(TRAY_ID)];

  // Equal, "v"-prefixed and older versions; "v1.0.2" shows that a leading v is accepted and
  // compared as 1.0.2.
  for (const char* version : {"1.0.2", "v1.0.2", "1.0.1"}) {
    feed_answers(200, std::string(R"({"version":")") + version + R"("})");
    const auto result = check_for_update(app, true);
    ASSERT_TRUE(result) << version;
    EXPECT_FALSE(*result) << version;
    // Each not-newer answer drops the held release, so update_info returns null.
    EXPECT_EQ(update_info(latest), nullptr);
  }
  EXPECT_TRUE(shell.events.empty());
  // Only the first check's find was logged.
  EXPECT_EQ(log_count("update available"), 1u);
  // The tray keeps its download item; it now leads to the site's page.
  shell.run_posted();
  EXPECT_EQ(shell.tray_menus[std::string(TRAY_ID)], tray_after_first);
  // With nothing held, the download page falls back to the site's page.
  open_download_page(latest, launcher);
  EXPECT_EQ(launcher.links().back(), "https://orvane.app/#download");
}

TEST_F(UpdateCheck, AVersionIsAnnouncedOnceAndOfferedOnce) {
  // Two checks with dialogs on, standing in for two days, against the same feed answer.
  for (int day = 0; day < 2; ++day) {
    const auto result = check_for_update(app, true);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(**result, (Release{"1.0.3", "https://dl.example/orvane-1.0.3.exe", "Faster."}));
  }
  // The trailing newline pins the whole log line.
  EXPECT_EQ(log_count("update available: 1.0.3\n"), 1u);
  const auto events = shell.events_named("update-available");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].target == EventTarget::all_windows());
  EXPECT_EQ(events[0].payload,
            R"({"version":"1.0.3","url":"https://dl.example/orvane-1.0.3.exe","notes":"Faster."})");
  // The record now names the version the dialog was offered for.
  EXPECT_EQ(read_file(seen_file()), R"({"asked":"1.0.3"})");
  // update_info serialises the held release exactly like the event payload.
  EXPECT_EQ(update_info(latest).dump(), events[0].payload);

  // Tray and dialog are posted to the main thread, not touched by the worker.
  EXPECT_EQ(shell.tray_menus[std::string(TRAY_ID)], build_tray_menu(std::nullopt));
  EXPECT_TRUE(shell.dialogs.empty());
  ASSERT_EQ(dialogs_after_posts(), 1u);
  EXPECT_EQ(shell.tray_menus[std::string(TRAY_ID)], build_tray_menu("1.0.3"));
  EXPECT_EQ(shell.tray_tooltips[std::string(TRAY_ID)], "Orvane — 새 버전 1.0.3");
  EXPECT_EQ(shell.dialogs[0].first.title, "Orvane 업데이트");
  // The release notes sit between blank lines in the dialog text.
  EXPECT_NE(shell.dialogs[0].first.message.find("\n\nFaster.\n\n"), std::string::npos);

  // A later version is announced and offered again.
  feed_answers(200, R"({"version":"1.0.4"})");
  ASSERT_TRUE(check_for_update(app, true));
  EXPECT_EQ(shell.events_named("update-available").size(), 2u);
  EXPECT_EQ(dialogs_after_posts(), 2u);
  EXPECT_EQ(read_file(seen_file()), R"({"asked":"1.0.4"})");
}

TEST_F(UpdateCheck, FoundOnRequestFirstTheDailyCheckStillOffersIt) {
  // Checking without a dialog announces the release but neither offers it nor writes a record.
  ASSERT_TRUE(check_for_update(app, false));
  EXPECT_EQ(shell.events_named("update-available").size(), 1u);
  EXPECT_EQ(dialogs_after_posts(), 0u);
  EXPECT_FALSE(std::filesystem::exists(seen_file()));

  // The later check with a dialog finds the same version: no second event or log line, but the
  // dialog that was not shown before.
  ASSERT_TRUE(check_for_update(app, true));
  EXPECT_EQ(shell.events_named("update-available").size(), 1u);
  EXPECT_EQ(log_count("update available"), 1u);
  EXPECT_EQ(dialogs_after_posts(), 1u);
}

TEST_F(UpdateCheck, UnreadableRecordCountsAsNeverAsked) {
  // Bytes that are not JSON count as no record, so the dialog is shown and the file is rewritten.
  write_file(seen_file(), "\xEF\xBB\xBFnot json {");
  ASSERT_TRUE(check_for_update(app, true));
  EXPECT_EQ(read_file(seen_file()), R"({"asked":"1.0.3"})");
  EXPECT_EQ(dialogs_after_posts(), 1u);

  // A record of this version: no dialog, the file stays.
  write_file(seen_file(), R"({ "asked" : "1.0.3" })");
  // Clearing the held release makes 1.0.3 new to the check again, so only the record keeps the
  // dialog away; extra spaces in it still count.
  latest.release.reset();
  ASSERT_TRUE(check_for_update(app, true));
  EXPECT_EQ(dialogs_after_posts(), 1u);
  EXPECT_EQ(read_file(seen_file()), R"({ "asked" : "1.0.3" })");
}

TEST_F(UpdateCheck, ARecordThatIsNoSmallFileCountsAsNeverAskedAndTheCheckLives) {
  // A folder, a pipe nobody writes to, an endless device, a file too long.
  const struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"folder", [](const auto& path) { std::filesystem::create_directories(path / "x"); }},
      {"fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"/dev/zero", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"long", [](const auto& path) { write_file(path, std::string(1 << 20, ' ')); }},
  };
  std::filesystem::create_directories(seen_file().parent_path());
  for (const Case& c : cases) {
    // Clears what the case before left, including the folder.
    std::filesystem::remove_all(seen_file());
    c.make(seen_file());
    // Without this, the held 1.0.3 would keep each later case from finding an update.
    latest.release.reset();
    shell.dialogs.clear();
    const testing::MemoryGrowth growth;
    const auto result = check_for_update(app, true);
    ASSERT_TRUE(result && *result) << c.name;
    // 64u << 20 is 67108864 bytes; staying below it shows the check did not read the endless or
    // oversized sources whole.
    EXPECT_LT(growth.bytes(), 64u << 20) << c.name;
    EXPECT_EQ(dialogs_after_posts(), 1u) << c.name;
    // Written over whatever was there, except over a folder.
    if (c.name != "folder") {
      EXPECT_EQ(read_file(seen_file()), R"({"asked":"1.0.3"})") << c.name;
    }
  }
  // Nothing of a write is left behind beside the record.
  for (const auto& entry : std::filesystem::directory_iterator(seen_file().parent_path())) {
    EXPECT_EQ(entry.path().filename(), "update.json");
  }
}

TEST_F(UpdateCheck, FailuresAfterTheComparisonChangeNothing) {
  // No roaming folder can be made (APPDATA names a file), no tray, a dialog
  // the shell cannot show.
  write_file(folders.root.path() / "not-a-folder", "x");
  // APPDATA names a regular file, so no roaming folder can be created under it.
  folders.env.set("APPDATA", (folders.root.path() / "not-a-folder").string());
  FakeShell bare;
  bare.dialog_failure = "no dialogs here";
  // bare never had a tray created, and its dialogs fail with the given text.
  UpdateApp without_tray{bare, launcher, http, latest, app.feed_url};

  const auto result = check_for_update(without_tray, true);
  // These failures come after the version comparison and do not turn the result into an error.
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->version, "1.0.3");
  EXPECT_TRUE(bare.tray_menus.empty());
  EXPECT_EQ(bare.events_named("update-available").size(), 1u);
  bare.run_posted();
  // The dialog was still attempted on the main thread.
  EXPECT_EQ(bare.calls.back(), "show_message_dialog Orvane 업데이트");
}

TEST_F(UpdateCheck, TheDialogOpensTheAddressWorkedOutWhenItWasBuilt) {
  struct Case {
    std::string url;
    bool accept;
    std::vector<std::string> opened;
  };
  // An https URL is opened as given; a plain http or empty URL opens the site's page instead;
  // declining opens nothing.
  const Case cases[] = {
      {"https://dl.example/a.exe", true, {"https://dl.example/a.exe"}},
      {"http://dl.example/a.exe", true, {"https://orvane.app/#download"}},
      {"", true, {"https://orvane.app/#download"}},
      {"https://dl.example/a.exe", false, {}},
  };
  // Each case answers a higher minor version, 1.0.3, then 1.0.4, and so on, so every case is newer
  // and gets its own dialog.
  int minor = 3;
  for (const Case& c : cases) {
    FakeLauncher opener;
    // A fresh launcher per case, so links() holds only that case's opens.
    UpdateApp checked{shell, opener, http, latest, app.feed_url};
    const std::string version = "1.0." + std::to_string(minor++);
    feed_answers(200, R"({"version":")" + version + R"(","url":")" + c.url + R"("})");
    ASSERT_TRUE(check_for_update(checked, true));
    // Cleared so that index 0 is this case's dialog.
    shell.dialogs.clear();
    shell.run_posted();
    ASSERT_EQ(shell.dialogs.size(), 1u);
    // What the feed says later does not change the offered address.
    latest.release->url = "https://elsewhere.example/";
    // second is the dialog's answer callback; true accepts.
    shell.dialogs[0].second(c.accept);
    EXPECT_EQ(opener.links(), c.opened) << c.url;
  }
}

TEST_F(UpdateCheck, ConcurrentChecksWithChangingVersionsLeaveTheTrayToTheMainThread) {
  // Each request answers the next version, so the checks race to hold and
  // announce different releases; the fake fails the test should any of them
  // touch the tray off the main thread.
  std::atomic<int> next{3};
  // The handler runs on the checking threads at once; the atomic counter gives each request its
  // own version, 1.0.3 upward.
  http.handle([&](const HttpRequest&) -> std::optional<HttpResult> {
    return FakeHttp::reply(200, R"({"version":"1.0.)" + std::to_string(next++) + R"("})");
  });
  std::vector<std::thread> checks;
  for (int i = 0; i < 40; ++i) {
    checks.emplace_back(
        [&, show_dialog = i % 2 == 0] { (void)check_for_update(app, show_dialog); });
  }
  for (auto& check : checks) check.join();

  // After every posted task has run, the tray must match whichever release ended up held.
  shell.run_posted();
  const std::string held = update_info(latest)["version"];
  EXPECT_EQ(shell.tray_menus[std::string(TRAY_ID)], build_tray_menu(held));
  EXPECT_EQ(shell.tray_tooltips[std::string(TRAY_ID)], "Orvane — 새 버전 " + held);
  // Every check saw a version higher than any seen before, so each of the 40 announced.
  EXPECT_EQ(shell.events_named("update-available").size(), 40u);
}

TEST(UpdateCommands, InfoAndDownloadPageFollowTheHeldRelease) {
  Latest latest;
  FakeLauncher launcher;
  // Nothing held: no info, and the download page falls back to the site's page.
  EXPECT_EQ(update_info(latest), nullptr);
  open_download_page(latest, launcher);
  latest.release = Release{"1.0.3", "https://dl.example/a.exe", ""};
  EXPECT_EQ(update_info(latest).dump(),
            R"({"version":"1.0.3","url":"https://dl.example/a.exe","notes":""})");
  open_download_page(latest, launcher);
  // A plain http URL is not opened; the site's page is opened again instead.
  latest.release->url = "http://dl.example/a.exe";
  open_download_page(latest, launcher);
  EXPECT_EQ(launcher.links(),
            (std::vector<std::string>{"https://orvane.app/#download", "https://dl.example/a.exe",
                                      "https://orvane.app/#download"}));
}

TEST_F(UpdateCheck, DailyTickReadsTheSettingAndThePauseEachTime) {
  // Settings and the pause flag are read again at each tick, so changing them between ticks takes
  // effect.
  Shared shared{default_settings(), std::make_shared<IslandControl>()};
  const auto tick = [&] { run_daily_check(app, shared); };

  shared.settings.checkUpdates = false;
  tick();
  shared.paused.store(true);
  shared.settings.checkUpdates = true;
  tick();
  // Neither the disabled setting nor the pause sent a request.
  EXPECT_TRUE(http.sent().empty());

  shared.paused.store(false);
  feed_answers(503, "");
  tick();
  EXPECT_EQ(http.sent().size(), 1u);
  // The daily check logs a failure with the "update check: " prefix.
  EXPECT_EQ(log_count("update check: HTTP 503 Service Unavailable\n"), 1u);

  feed_answers(200, std::string(FEED_103));
  tick();
  EXPECT_EQ(dialogs_after_posts(), 1u);
}

// The steady clock until the test stops it.
class StoppingClock final : public PeriodicClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  // Returns true when the deadline passes and false once stopped, waking early if stop is called
  // mid-sleep.
  bool sleep_until(time_point when) override {
    std::unique_lock held(lock_);
    woken_.wait_until(held, when, [this] { return stopped_; });
    return !stopped_;
  }
  void stop() {
    // Setting the flag under the lock keeps a sleeper from missing the notify between its
    // predicate check and its wait.
    std::lock_guard guard(lock_);
    stopped_ = true;
    woken_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable woken_;
  bool stopped_ = false;
};

TEST_F(UpdateCheck, LoopChecksAfterTheFirstDelayAndThenEachPeriod) {
  Shared shared{default_settings(), std::make_shared<IslandControl>()};
  StoppingClock clock;
  {
    AsyncRuntime runtime{1};
    // One worker thread; the timings are read here as a 1 ms first delay and a 100 ms period, per
    // the test's name.
    start_update_loop(runtime, app, shared, {1ms, 100ms}, clock);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls for up to 10 s until two requests were sent: the first after the delay and one after a
    // period.
    while (http.sent().size() < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(http.sent().size(), 2u);
    // The loop ends with its clock, in the middle of the next period.
    clock.stop();
  }
  // One announcement and one dialog, however often it ran.
  EXPECT_EQ(shell.events_named("update-available").size(), 1u);
  // The repeated find of 1.0.3 led to a single event and a single dialog.
  EXPECT_EQ(dialogs_after_posts(), 1u);
}

}  // namespace
}  // namespace orvane

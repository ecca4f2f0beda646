#include "update/update_check.h"

#include <chrono>
#include <filesystem>

#include "core/desktop/links.h"
#include "core/desktop/tray_menu.h"
#include "core/identity/identity.h"
#include "core/system/folders.h"
#include "core/system/log.h"
#include "core/system/small_file.h"
#include "core/text/http_status.h"
#include "update/release_json.h"
#include "update/update_dialog.h"
#include "update/version.h"

namespace orvane {
namespace {

constexpr auto FEED_TIMEOUT = std::chrono::seconds(15);
// Far above any real update record; anything longer is not one.
constexpr std::uintmax_t MAX_SEEN_BYTES = 64 * 1024;

std::expected<std::string, std::string> fetch_feed(UpdateApp& app) {
  HttpClientOptions options;
  options.user_agent = std::string(PRODUCT_NAME) + "/" + std::string(APP_VERSION);
  options.timeout = FEED_TIMEOUT;
  // The notes and the download address must not be open to change on a plain hop.
  options.https_only_redirects = true;
  auto client = app.http.make_client(options);
  if (!client) return std::unexpected(client.error());

  HttpRequest request;
  request.method = "GET";
  request.url = app.feed_url;
  request.headers.push_back({"Cache-Control", "no-cache"});
  auto response = (*client)->send(request);
  if (!response) return std::unexpected(response.error());
  if (!succeeded(response)) {
    return std::unexpected("HTTP " + http_status_text(response->status));
  }
  return std::move(response->body);
}

// Stores the release; true when the held one had another version, or none.
bool hold_release(Latest& latest, const Release& release) {
  std::lock_guard guard(latest.lock);
  const bool changed = !latest.release || latest.release->version != release.version;
  latest.release = release;
  return changed;
}

// The tray belongs to the main thread. Checks that run at once may post in
// any order, so the posted task shows the release held when it runs.
void show_held_release_in_tray(Shell& shell, Latest& latest) {
  std::optional<std::string> version;
  {
    std::lock_guard guard(latest.lock);
    if (latest.release) version = latest.release->version;
  }
  if (!version) return;
  (void)shell.update_tray(TRAY_ID, build_tray_menu(*version),
                          std::string(PRODUCT_NAME) + " — 새 버전 " + *version);
}

void announce(UpdateApp& app, const Release& release) {
  write_log("update available: " + release.version);
  Shell& shell = app.shell;
  Latest& latest = app.latest;
  shell.post_to_main([&shell, &latest] { show_held_release_in_tray(shell, latest); });
  (void)app.shell.emit(EventTarget::all_windows(), "update-available",
                       release_json(release).dump());
}

// Offers the version once: update.json names the last version offered and is
// written before the dialog shows, whatever the user answers.
void offer_once(UpdateApp& app, const Release& release) {
  const std::filesystem::path seen = update_seen_path();
  // A record that is no small regular file counts as never asked.
  if (parse_seen(read_small_file(seen, MAX_SEEN_BYTES).value_or("")) == release.version) return;

  std::error_code error;
  std::filesystem::create_directories(seen.parent_path(), error);
  if (!error) (void)write_file_atomically(seen, seen_text(release.version));

  Shell& shell = app.shell;
  Launcher& launcher = app.launcher;
  shell.post_to_main([&shell, &launcher, dialog = update_dialog(release.version, release.notes),
                      address = download_url(release.url)] {
    (void)shell.show_message_dialog(dialog, [&launcher, address](bool accepted) {
      on_update_answer(launcher, accepted, address);
    });
  });
}

}  // namespace

UpdateCheckResult check_for_update(UpdateApp& app, bool show_dialog) {
  // Fetch and read the feed.
  auto body = fetch_feed(app);
  if (!body) return std::unexpected(body.error());
  auto release = parse_release(*body);
  if (!release) return std::unexpected(release.error());

  // Not newer: forget what was held, and nothing more.
  if (!is_newer_than_running(release->version)) {
    std::lock_guard guard(app.latest.lock);
    app.latest.release.reset();
    return std::nullopt;
  }

  // Newer: announce a version only once, whoever checks.
  if (hold_release(app.latest, *release)) announce(app, *release);
  if (show_dialog) offer_once(app, *release);
  return std::move(*release);
}

nlohmann::ordered_json update_info(Latest& latest) {
  std::optional<Release> held;
  {
    std::lock_guard guard(latest.lock);
    held = latest.release;
  }
  return held ? release_json(*held) : nlohmann::ordered_json(nullptr);
}

void open_download_page(Latest& latest, Launcher& launcher) {
  std::string address;
  {
    std::lock_guard guard(latest.lock);
    address = latest.release ? download_url(latest.release->url) : download_page_url();
  }
  shell_open(launcher, address);
}

}  // namespace orvane

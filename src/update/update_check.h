#pragma once

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ports/http_client.h"
#include "core/ports/launcher.h"
#include "core/ports/shell.h"
#include "update/latest_release.h"
#include "update/update_site.h"

namespace orvane {

// What the update check reaches: the shell (tray, events, dialog), the link
// opener, a maker of HTTP clients, the shared `Latest` and the feed's address.
// All of them live as long as the process.
struct UpdateApp {
  Shell& shell;
  Launcher& launcher;
  HttpClientFactory& http;
  Latest& latest;
  std::string feed_url = update_feed_url();
};

// Newer release, none, or the error text that ended the check.
using UpdateCheckResult = std::expected<std::optional<Release>, std::string>;

// Fetches the feed and compares it with the running version. A newer version
// not held before is logged, put in the tray and announced to every page;
// with `show_dialog` the user is also asked, once per version, whether to
// download it. Failures after the comparison change nothing in the result.
// Blocks on the network: a worker thread, never the main thread.
UpdateCheckResult check_for_update(UpdateApp& app, bool show_dialog);

// The held release as a JSON object, or null. Any thread.
nlohmann::ordered_json update_info(Latest& latest);

// Opens the download address of the held release, or the site's download page.
void open_download_page(Latest& latest, Launcher& launcher);

}  // namespace orvane

#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "update/latest_release.h"

namespace orvane {

// The feed's body as one `Release`: a JSON object ("version" required, "url"
// and "notes" empty when missing, other keys ignored) or an array of the three
// values in that order, with nothing but white space after it. An error text
// (with line and column) otherwise.
std::expected<Release, std::string> parse_release(std::string_view text);

// {"version", "url", "notes"} in this order: the event payload and the reply.
nlohmann::ordered_json release_json(const Release& release);

// update.json in the roaming folder: the newest version the user was asked about.
std::filesystem::path update_seen_path();

// The "asked" version of an update.json text; empty when the text is not a
// record of that form or has no "asked" key.
std::string parse_seen(std::string_view text);

// {"asked":"1.0.3"}: no blank, no line break.
std::string seen_text(std::string_view asked);

}  // namespace orvane

/*
 * Turns the update feed's text into a Release and a Release back into JSON, and reads and writes
 * the small update.json record of the last version offered. parse_release parses once, with a
 * callback that notes the first top-level key given twice, then hands the value to from_value,
 * which accepts an object or a short array. Errors from from_value get the position of the text's
 * last non-blank character appended, while syntax errors keep the reader's own message without its
 * tag.
 */
#include "update/release_json.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/system/folders.h"
#include "core/text/json_parse.h"
#include "core/text/json_text.h"

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

// Order of the array form and of the slots in from_value; slot 0, version, is the only required
// one.
constexpr std::array<std::string_view, 3> FIELDS = {"version", "url", "notes"};

// The reader's own message without its "[json.exception...] " tag.
std::string reader_message(const std::exception& error) {
  std::string text = error.what();
  // Example: "[json.exception.type_error.302] type must be string" becomes "type must be string";
  // text with no "] " is kept whole.
  if (text.starts_with('[')) {
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// Where the value ends: the line and column of its last character, counted
// as the reader counts them (lines from 1, columns in bytes from 1).
std::string end_position(std::string_view text) {
  std::size_t last = text.find_last_not_of(" \t\n\r");
  if (last == std::string_view::npos) last = 0;
  const std::string_view before = text.substr(0, last + 1);
  const std::size_t line = static_cast<std::size_t>(std::ranges::count(before, '\n')) + 1;
  const std::size_t line_start = before.find_last_of('\n');
  const std::size_t column =
      line_start == std::string_view::npos ? before.size() : before.size() - line_start - 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The record's fields from the parsed value, or what is wrong with it.
std::expected<Release, std::string> from_value(const Json& value,
                                               const std::optional<std::string>& repeated) {
  std::array<std::optional<std::string>, 3> fields;
  // Fills one slot, or returns the type error text for a non-string item, which from_value passes
  // on at once.
  const auto take = [&](std::size_t field, const Json& item) -> std::optional<std::string> {
    if (!item.is_string()) return invalid_type_text(item, "a string");
    fields[field] = item.get<std::string>();
    return std::nullopt;
  };
  if (value.is_object()) {
    // Only the object form can carry a duplicate, and it is refused before any field is read.
    if (repeated) return std::unexpected("duplicate field `" + *repeated + "`");
    for (std::size_t field = 0; field < FIELDS.size(); ++field) {
      const auto found = value.find(FIELDS[field]);
      if (found == value.end()) continue;
      if (auto error = take(field, *found)) return std::unexpected(std::move(*error));
    }
  } else if (value.is_array()) {
    // One to three elements pass: ["1.0"] gives an empty url and notes, while [] or four values
    // are refused.
    if (value.empty() || value.size() > FIELDS.size()) {
      return std::unexpected("invalid length " + std::to_string(value.size()) +
                             ", expected struct Release with 3 elements");
    }
    for (std::size_t field = 0; field < value.size(); ++field) {
      if (auto error = take(field, value[field])) return std::unexpected(std::move(*error));
    }
  } else {
    return std::unexpected(invalid_type_text(value, "struct Release"));
  }
  // Only an object can get here without a version, since a non-empty array either fills slot 0 or
  // has already failed.
  if (!fields[0]) return std::unexpected(std::string("missing field `version`"));
  return Release{std::move(*fields[0]), fields[1].value_or(""), fields[2].value_or("")};
}

}  // namespace

std::expected<Release, std::string> parse_release(std::string_view text) {
  // A key given twice in the record itself is refused, as the reader of a
  // record with named fields does; nested objects are only skipped.
  std::optional<std::string> repeated;
  std::vector<std::string> keys;
  const Json::parser_callback_t watch_keys = [&](int depth, Json::parse_event_t event,
                                                 Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1) {
      const auto& key = parsed.get_ref<const std::string&>();
      // Only the first duplicate is kept for the message; keys of nested objects sit deeper and
      // are never listed.
      if (!repeated && std::ranges::find(keys, key) != keys.end()) repeated = key;
      keys.push_back(key);
    }
    return true;
  };
  Json value;
  try {
    value = Json::parse(text, watch_keys);
  } catch (const Json::exception& error) {
    return std::unexpected(reader_message(error));
  }
  auto release = from_value(value, repeated);
  if (!release) return std::unexpected(release.error() + end_position(text));
  return release;
}

nlohmann::ordered_json release_json(const Release& release) {
  Json out = Json::object();
  out["version"] = release.version;
  out["url"] = release.url;
  out["notes"] = release.notes;
  return out;
}

std::filesystem::path update_seen_path() { return roaming_data_dir() / "update.json"; }

std::string parse_seen(std::string_view text) {
  const auto value = parse_json(text);
  if (!value || !value->is_object()) return {};
  const auto asked = value->find("asked");
  if (asked == value->end() || !asked->is_string()) return {};
  return asked->get<std::string>();
}

std::string seen_text(std::string_view asked) { return Json{{"asked", std::string(asked)}}.dump(); }

}  // namespace orvane

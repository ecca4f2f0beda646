/*
 * Serializes Settings as JSON text, either compact or indented, by walking the SETTINGS_FIELDS
 * table. Each entry gives a key and a member pointer, and std::visit passes the member's value to
 * the write_value overload for its type. Layout supplies every separator, so write_record is the
 * only walker for both forms. Strings and map keys are escaped by nlohmann::json.
 */
#include <variant>

#include "core/settings/fields.h"
#include "core/settings/settings.h"
#include "core/text/json_number.h"

namespace orvane {
namespace {

// dump() of a JSON string gives the quoted literal with quotes, backslashes and control characters
// escaped.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

const char* boolean(bool value) { return value ? "true" : "false"; }

// Separators of the two forms: the compact one has none, the pretty one puts
// every member on a line of its own.
struct Layout {
  bool pretty;
  std::string open_member(int depth) const {
    // Two spaces per depth: depth 2 gives a newline and four spaces. The compact form gives
    // nothing.
    return pretty ? "\n" + std::string(static_cast<size_t>(depth) * 2, ' ') : "";
  }
  std::string close(int depth) const { return open_member(depth); }
  const char* colon() const { return pretty ? ": " : ":"; }
};

void write_value(bool value, const Layout&, std::string& out) { out += boolean(value); }

void write_value(double value, const Layout&, std::string& out) {
  out += format_json_number(value);
}

void write_value(const std::string& value, const Layout&, std::string& out) {
  out += quoted(value);
}

void write_value(const std::vector<std::string>& items, const Layout& layout, std::string& out) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    out += i ? "," : "";
    // Items are written at depth 2 because a list is always a member value inside the record at
    // depth 1. The closing bracket goes back to depth 1.
    out += layout.open_member(2) + quoted(items[i]);
  }
  // An empty list stays "[]" in both forms, with no line break inside.
  if (!items.empty()) out += layout.close(1);
  out += ']';
}

void write_value(const std::map<std::string, std::string>& entries, const Layout& layout,
                 std::string& out) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : entries) {
    out += first ? "" : ",";
    first = false;
    out += layout.open_member(2) + quoted(key) + layout.colon() + quoted(value);
  }
  if (!entries.empty()) out += layout.close(1);
  out += '}';
}

void write_record(const Settings& s, const Layout& layout, std::string& out) {
  out += '{';
  bool first = true;
  for (const SettingsField& field : SETTINGS_FIELDS) {
    out += first ? "" : ",";
    first = false;
    out += layout.open_member(1);
    out += '"';
    out += field.key;
    out += '"';
    out += layout.colon();
    // member is a pointer to a Settings member, so s.*member is that member's value, and its type
    // picks the overload.
    std::visit([&](auto member) { write_value(s.*member, layout, out); }, field.member);
  }
  // Unlike lists and maps, the record always closes with close(0), so in the pretty form "}" is on
  // a line of its own.
  out += layout.close(0);
  out += '}';
}

}  // namespace

void serialize_settings(const Settings& settings, std::string& sink) {
  // Appends to sink and does not clear it first.
  write_record(settings, Layout{false}, sink);
}

std::string settings_to_compact(const Settings& settings) {
  std::string out;
  serialize_settings(settings, out);
  return out;
}

std::string settings_to_pretty(const Settings& settings) {
  std::string out;
  write_record(settings, Layout{true}, out);
  return out;
}

}  // namespace orvane

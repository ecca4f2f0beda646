#include <array>
#include <cmath>
#include <deque>
#include <utility>

#include "core/settings/settings.h"

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;
using Members = std::deque<std::pair<std::string, Json>>;

constexpr std::array<std::string_view, SETTINGS_FIELD_COUNT> FIELD_KEYS = {
    "soundEnabled",       "soundVolume", "autoCloseInterval", "absenceInterval",
    "activeIntegrations", "screen",      "autostart",         "model",
    "setupDone",          "connections", "checkUpdates"};

constexpr int MAX_DEPTH = 128;

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    default:
      return "integer `" + value.dump() + "`";
  }
}

std::unexpected<std::string> invalid_type(const Json& value, std::string_view expected) {
  return fail("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

Status read_bool(const Json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return ok();
}

Status read_number(const Json& v, double& out) {
  if (!v.is_number()) return invalid_type(v, "f64");
  out = v.get<double>();
  if (!std::isfinite(out)) return fail("number out of range");
  return ok();
}

Status read_text(const Json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return ok();
}

Status read_text_list(const Json& v, std::vector<std::string>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  out.clear();
  for (const auto& item : v) {
    std::string text;
    if (auto read = read_text(item, text); !read) return read;
    out.push_back(std::move(text));
  }
  return ok();
}

Status read_text_map(const Json& v, std::map<std::string, std::string>& out) {
  if (!v.is_object()) return invalid_type(v, "a map");
  out.clear();
  for (const auto& [key, item] : v.items()) {
    std::string text;
    if (auto read = read_text(item, text); !read) return read;
    out[key] = std::move(text);
  }
  return ok();
}

Status read_field(int field, const Json& v, Settings& s) {
  switch (field) {
    case 0:
      return read_bool(v, s.soundEnabled);
    case 1:
      return read_number(v, s.soundVolume);
    case 2:
      return read_number(v, s.autoCloseInterval);
    case 3:
      return read_number(v, s.absenceInterval);
    case 4:
      return read_text_list(v, s.activeIntegrations);
    case 5:
      return read_text(v, s.screen);
    case 6:
      return read_bool(v, s.autostart);
    case 7:
      return read_text(v, s.model);
    case 8:
      return read_bool(v, s.setupDone);
    case 9:
      return read_text_map(v, s.connections);
    default:
      return read_bool(v, s.checkUpdates);
  }
}

// Members are taken in document order, as a streaming reader meets them.
std::expected<Settings, std::string> from_members(const Members& members) {
  Settings settings = default_settings();
  std::array<bool, SETTINGS_FIELD_COUNT> seen{};
  for (const auto& [key, value] : members) {
    const auto field = settings_field(key);
    if (!field) continue;
    if (seen[static_cast<size_t>(*field)]) return fail("duplicate field `" + key + "`");
    seen[static_cast<size_t>(*field)] = true;
    if (auto read = read_field(*field, value, settings); !read)
      return std::unexpected(read.error());
  }
  for (int field = 0; field < SETTINGS_REQUIRED_FIELDS; ++field) {
    if (!seen[static_cast<size_t>(field)]) {
      return fail("missing field `" + std::string(FIELD_KEYS[static_cast<size_t>(field)]) + "`");
    }
  }
  return settings;
}

std::expected<Settings, std::string> from_elements(const Json& array) {
  const size_t count = array.size();
  if (count < SETTINGS_REQUIRED_FIELDS || count > SETTINGS_FIELD_COUNT) {
    return fail("invalid length " + std::to_string(count) +
                ", expected struct Settings with 11 elements");
  }
  Settings settings = default_settings();
  for (size_t i = 0; i < count; ++i) {
    if (auto read = read_field(static_cast<int>(i), array[i], settings); !read) {
      return std::unexpected(read.error());
    }
  }
  return settings;
}

// Builds the document like nlohmann's own DOM reader, but keeps the top-level
// object's members in order with their repeats, and bounds the nesting.
class StrictBuilder : public nlohmann::json_sax<Json> {
 public:
  Json root;
  Members members;
  std::string error;

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (stack_.size() == 1) {
      members.emplace_back(k, Json());
      slot_ = &members.back().second;
    } else {
      slot_ = &(*stack_.back())[k];
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return refuse(e.what());
  }

 private:
  std::vector<Json*> stack_;
  Json* slot_ = nullptr;

  bool refuse(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }
  Json* place(Json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    if (stack_.back()->is_array()) {
      stack_.back()->push_back(std::move(value));
      return &stack_.back()->back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    if (stack_.size() >= MAX_DEPTH) return refuse("recursion limit exceeded");
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

bool is_json_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <typename AnyJson>
std::expected<Settings, std::string> deserialize_any(const AnyJson& value) {
  if (value.is_array()) return from_elements(Json(value));
  if (!value.is_object()) return invalid_type(Json(value), "struct Settings");
  Members members;
  for (const auto& [key, item] : value.items()) members.emplace_back(key, Json(item));
  return from_members(members);
}

}  // namespace

std::optional<int> settings_field(std::string_view key) {
  for (size_t i = 0; i < FIELD_KEYS.size(); ++i) {
    if (FIELD_KEYS[i] == key) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::expected<Settings, std::string> parse_settings(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && is_json_whitespace(text[start])) ++start;
  if (start == text.size()) return fail("EOF while parsing a value");
  if (text[start] != '{' && text[start] != '[') return fail("expected `{` or `[` at the start");
  StrictBuilder builder;
  const bool parsed =
      Json::sax_parse(text.substr(start), &builder, nlohmann::json::input_format_t::json, true);
  if (!parsed) return fail(builder.error.empty() ? "invalid JSON" : builder.error);
  if (builder.root.is_array()) return from_elements(builder.root);
  return from_members(builder.members);
}

std::expected<Settings, std::string> deserialize_settings(const nlohmann::json& value) {
  return deserialize_any(value);
}

std::expected<Settings, std::string> deserialize_settings(const nlohmann::ordered_json& value) {
  return deserialize_any(value);
}

}  // namespace orvane

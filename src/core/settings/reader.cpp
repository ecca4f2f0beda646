#include <array>
#include <cmath>
#include <deque>
#include <utility>
#include <variant>

#include "core/settings/fields.h"
#include "core/settings/settings.h"
#include "core/text/json_text.h"

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;
using Members = std::deque<std::pair<std::string, Json>>;

constexpr int MAX_DEPTH = 128;

std::unexpected<std::string> invalid_type(const Json& value, std::string_view expected) {
  return fail(invalid_type_text(value, expected));
}

Status read_value(const Json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return ok();
}

Status read_value(const Json& v, double& out) {
  if (!v.is_number()) return invalid_type(v, "f64");
  out = v.get<double>();
  if (!std::isfinite(out)) return fail("number out of range");
  return ok();
}

Status read_value(const Json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return ok();
}

Status read_value(const Json& v, std::vector<std::string>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  out.clear();
  for (const auto& item : v) {
    std::string text;
    if (auto read = read_value(item, text); !read) return read;
    out.push_back(std::move(text));
  }
  return ok();
}

Status read_value(const Json& v, std::map<std::string, std::string>& out) {
  if (!v.is_object()) return invalid_type(v, "a map");
  out.clear();
  for (const auto& [key, item] : v.items()) {
    std::string text;
    if (auto read = read_value(item, text); !read) return read;
    out[key] = std::move(text);
  }
  return ok();
}

Status read_field(std::size_t field, const Json& v, Settings& s) {
  return std::visit([&](auto member) { return read_value(v, s.*member); },
                    SETTINGS_FIELDS[field].member);
}

// Members are taken in document order, as a streaming reader meets them.
std::expected<Settings, std::string> from_members(const Members& members) {
  Settings settings = default_settings();
  std::array<bool, SETTINGS_FIELD_COUNT> seen{};
  for (const auto& [key, value] : members) {
    const auto field = settings_field(key);
    if (!field) continue;
    const auto index = static_cast<std::size_t>(*field);
    if (seen[index]) return fail("duplicate field `" + key + "`");
    seen[index] = true;
    if (auto read = read_field(index, value, settings); !read) return std::unexpected(read.error());
  }
  for (std::size_t field = 0; field < SETTINGS_FIELD_COUNT; ++field) {
    if (SETTINGS_FIELDS[field].required && !seen[field]) {
      return fail("missing field `" + std::string(SETTINGS_FIELDS[field].key) + "`");
    }
  }
  return settings;
}

std::expected<Settings, std::string> from_elements(const Json& array) {
  const size_t count = array.size();
  if (count < SETTINGS_REQUIRED_FIELDS || count > SETTINGS_FIELD_COUNT) {
    return fail("invalid length " + std::to_string(count) + ", expected struct Settings with " +
                std::to_string(SETTINGS_FIELD_COUNT) + " elements");
  }
  Settings settings = default_settings();
  for (size_t i = 0; i < count; ++i) {
    if (auto read = read_field(i, array[i], settings); !read) {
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

// Whether the value nests its objects and arrays deeper than the text reader
// allows; walked with a list of its own, so that no depth can exhaust the stack.
template <typename AnyJson>
bool nests_too_deep(const AnyJson& value) {
  std::vector<std::pair<const AnyJson*, int>> open{{&value, 1}};
  while (!open.empty()) {
    const auto [container, depth] = open.back();
    open.pop_back();
    if (!container->is_structured()) continue;
    if (depth > MAX_DEPTH) return true;
    for (const auto& item : *container) open.emplace_back(&item, depth + 1);
  }
  return false;
}

template <typename AnyJson>
std::expected<Settings, std::string> deserialize_any(const AnyJson& value) {
  // Checked before anything is copied: a copy recurses once per level.
  if (nests_too_deep(value)) return fail("recursion limit exceeded");
  if (value.is_array()) return from_elements(Json(value));
  if (!value.is_object()) return invalid_type(Json(value), "struct Settings");
  Members members;
  for (const auto& [key, item] : value.items()) members.emplace_back(key, Json(item));
  return from_members(members);
}

}  // namespace

std::optional<int> settings_field(std::string_view key) {
  for (size_t i = 0; i < SETTINGS_FIELD_COUNT; ++i) {
    if (SETTINGS_FIELDS[i].key == key) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::expected<Settings, std::string> parse_settings(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && is_json_whitespace(text[start])) ++start;
  if (start == text.size()) return fail("EOF while parsing a value");
  if (text[start] != '{' && text[start] != '[') return fail("expected `{` or `[` at the start");
  // The JSON reader takes a NUL byte for the end of its input; a NUL is
  // never valid JSON, so text after one would go unread.
  if (text.find('\0') != std::string_view::npos) return fail("a NUL byte is not JSON");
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

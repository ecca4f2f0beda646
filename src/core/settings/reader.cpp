/*
 * Turns settings.json text, or a JSON value the caller has already parsed, into Settings under the
 * same strict rules. Text is checked at its start and then built through build_json with
 * SETTINGS_RULES. A parsed value first passes a depth check that uses a list rather than the
 * stack. Both paths end in from_members for an object or from_elements for an array. These start
 * from the defaults, so a field the record leaves out keeps its default. They fill each member by
 * visiting its pointer in SETTINGS_FIELDS.
 */
#include <array>
#include <cmath>
#include <utility>
#include <variant>

#include "core/settings/fields.h"
#include "core/settings/settings.h"
#include "core/text/json_builder.h"
#include "core/text/json_text.h"

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

// The deepest nesting allowed, shared by parsed text and by values the caller already parsed.
constexpr int MAX_DEPTH = 128;
// The outermost object keeps a repeated field for from_members to refuse.
constexpr JsonBuildRules SETTINGS_RULES{MAX_DEPTH, RepeatedKey::KeepEach, RepeatedKey::LastWins};

std::unexpected<std::string> invalid_type(const Json& value, std::string_view expected) {
  return fail(invalid_type_text(value, expected));
}

Status read_value(const Json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return ok();
}

// Integers count as numbers and are widened. An infinite or NaN value, which a caller-built value
// can hold, is refused.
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

// Fails at the first element that is not a string; the caller then drops the whole record, so the
// half-filled vector is never used.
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

// The std::map stores members ordered by key bytes, whatever their order in the document.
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

// Dispatches on the type of the member pointer, so the matching read_value overload fills that
// member of s.
Status read_field(std::size_t field, const Json& v, Settings& s) {
  return std::visit([&](auto member) { return read_value(v, s.*member); },
                    SETTINGS_FIELDS[field].member);
}

// Members are taken in document order, as a streaming reader meets them.
std::expected<Settings, std::string> from_members(const Json& object) {
  Settings settings = default_settings();
  // Marks each field already met, both to refuse a repeat and to check afterwards that every
  // required field appeared.
  std::array<bool, SETTINGS_FIELD_COUNT> seen{};
  for (const auto& [key, value] : object.items()) {
    const auto field = settings_field(key);
    // Unknown keys are skipped without error.
    if (!field) continue;
    const auto index = static_cast<std::size_t>(*field);
    // SETTINGS_RULES keeps repeated top-level keys, so {"model":"a","model":"b"} fails here
    // instead of keeping the last value.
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
  // Elements map to fields by position. With 7 required fields of 11, lengths 7 through 11 are
  // valid. For example, 8 elements fill everything through model and leave setupDone, connections
  // and checkUpdates at their defaults.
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

// Only JSON's four whitespace characters count, so text that starts with a byte-order mark fails
// the check for `{` or `[`.
bool is_json_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the value nests its objects and arrays deeper than the text reader
// allows; walked with a list of its own, so that no depth can exhaust the stack.
template <typename AnyJson>
bool nests_too_deep(const AnyJson& value) {
  // The outer value has depth 1, and each child is pushed one level deeper.
  std::vector<std::pair<const AnyJson*, int>> open{{&value, 1}};
  while (!open.empty()) {
    const auto [container, depth] = open.back();
    open.pop_back();
    // Scalars never trip the limit. So 128 nested arrays pass, and a 129th container inside them
    // fails.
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
  // Json(value) converts either JSON flavor to ordered_json, so one set of readers serves both
  // overloads.
  if (value.is_array()) return from_elements(Json(value));
  if (!value.is_object()) return invalid_type(Json(value), "struct Settings");
  return from_members(Json(value));
}

}  // namespace

// A linear search over the 11 keys; the returned index is the field's position in SETTINGS_FIELDS.
std::optional<int> settings_field(std::string_view key) {
  for (size_t i = 0; i < SETTINGS_FIELD_COUNT; ++i) {
    if (SETTINGS_FIELDS[i].key == key) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::expected<Settings, std::string> parse_settings(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && is_json_whitespace(text[start])) ++start;
  // Empty or all-whitespace text fails as an end of input.
  if (start == text.size()) return fail("EOF while parsing a value");
  // A scalar document fails here with this message, before build_json runs.
  if (text[start] != '{' && text[start] != '[') return fail("expected `{` or `[` at the start");
  const auto document = build_json(text.substr(start), SETTINGS_RULES);
  if (!document) return std::unexpected(document.error());
  if (document->is_array()) return from_elements(*document);
  return from_members(*document);
}

std::expected<Settings, std::string> deserialize_settings(const nlohmann::json& value) {
  return deserialize_any(value);
}

std::expected<Settings, std::string> deserialize_settings(const nlohmann::ordered_json& value) {
  return deserialize_any(value);
}

}  // namespace orvane

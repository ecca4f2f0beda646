#include "core/text/json_repeats.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

// Builds the document as the library's DOM reader does, but appends every
// object member to the object's member list instead of looking its key up.
class RepeatKeepingBuilder final : public nlohmann::json_sax<Json> {
 public:
  Json root;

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
    auto& members = stack_.back()->get_ref<Json::object_t&>();
    // The member list itself, so that a repeated key is not merged.
    members.Json::object_t::Container::emplace_back(std::move(k), Json());
    slot_ = &members.back().second;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return refuse(e.what());
  }

  std::string error;

 private:
  std::vector<Json*> stack_;  // the open objects and arrays, innermost last
  Json* slot_ = nullptr;      // where the value of the last key goes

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
    if (stack_.size() >= MAX_ARGUMENT_DEPTH) return refuse("recursion limit exceeded");
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

std::optional<unsigned> hex_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text with each \u escape of an unpaired surrogate inside a string
// written as \ufffd; everything else, malformed text included, is kept for
// the reader to judge.
std::string replace_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string || c != '\\' || i + 1 >= text.size()) {
      if (c == '"') in_string = !in_string;
      out.push_back(c);
      continue;
    }
    // An escape: a \u escape is judged here, any other is copied whole.
    const auto unit = text[i + 1] == 'u' ? hex_unit(text, i + 2) : std::nullopt;
    if (!unit || !(is_high_surrogate(*unit) || is_low_surrogate(*unit))) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    const bool paired = is_high_surrogate(*unit) && i + 7 < text.size() && text[i + 6] == '\\' &&
                        text[i + 7] == 'u' && hex_unit(text, i + 8) &&
                        is_low_surrogate(*hex_unit(text, i + 8));
    if (paired) {
      out.append(text.substr(i, 12));
      i += 11;
    } else {
      out.append("\\ufffd");
      i += 5;
    }
  }
  return out;
}

}  // namespace

std::expected<nlohmann::ordered_json, std::string> parse_json_keeping_repeats(
    std::string_view text) {
  // The JSON reader takes a NUL byte for the end of its input; a NUL is
  // never valid JSON, so text after one would go unread.
  if (text.find('\0') != std::string_view::npos) return std::unexpected("a NUL byte is not JSON");
  const std::string readable = replace_lone_surrogates(text);
  RepeatKeepingBuilder builder;
  if (!Json::sax_parse(readable, &builder, nlohmann::json::input_format_t::json, true)) {
    return std::unexpected(builder.error.empty() ? std::string("invalid JSON") : builder.error);
  }
  return std::move(builder.root);
}

}  // namespace orvane

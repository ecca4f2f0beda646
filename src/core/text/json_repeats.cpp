#include "core/text/json_repeats.h"

#include <optional>

#include "core/text/json_builder.h"

namespace orvane {
namespace {

// A repeated key stays, at every level, for the record reader to refuse.
constexpr JsonBuildRules ARGUMENT_RULES{MAX_ARGUMENT_DEPTH, RepeatedKey::KeepEach,
                                        RepeatedKey::KeepEach};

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
  return build_json(replace_lone_surrogates(text), ARGUMENT_RULES);
}

}  // namespace orvane

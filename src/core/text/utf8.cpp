/*
 * Validates UTF-8 sequence by sequence through valid_sequence, which to_valid_utf8, utf16_length
 * and quoted_for_terminal share to replace, count or escape invalid bytes. first_scalars counts
 * lead bytes only and so expects valid input.
 */
#include "core/text/utf8.h"

namespace orvane {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The prefix (\x or \u00) and the byte in two lower-case hex digits.
void append_escaped(std::string& out, std::string_view prefix, unsigned char byte) {
  constexpr std::string_view DIGITS = "0123456789abcdef";
  out += prefix;
  out += DIGITS[byte >> 4];
  out += DIGITS[byte & 0xF];
}

// The length of the valid sequence that starts at `at`, or 0 when the bytes
// there are no valid sequence; `consumed` is how many bytes an invalid one spans.
std::size_t valid_sequence(std::string_view bytes, std::size_t at, std::size_t& consumed) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  consumed = 1;
  // ASCII is a whole sequence; consumed stays 1 for a lead byte refused outright, 0x80 to 0xC1 and
  // 0xF5 upward.
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  // low and high bound only the first continuation byte; they exclude overlong forms (E0, F0),
  // surrogates (ED) and code points beyond U+10FFFF (F4).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead == 0xE0) {
    need = 2, low = 0xA0;
  } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
    need = 2;
  } else if (lead == 0xED) {
    need = 2, high = 0x9F;
  } else if (lead == 0xF0) {
    need = 3, low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    need = 3;
  } else if (lead == 0xF4) {
    need = 3, high = 0x8F;
  } else {
    return 0;
  }
  std::size_t i = at + 1;
  for (std::size_t n = 0; n < need; ++n, ++i) {
    const unsigned char lo = n == 0 ? low : 0x80;
    const unsigned char hi = n == 0 ? high : 0xBF;
    if (i >= bytes.size() || byte(i) < lo || byte(i) > hi) {
      // An invalid sequence spans the lead and the continuation bytes accepted so far: for E2 82
      // 41 consumed is 2, so one U+FFFD replaces E2 82 and 41 is read next.
      consumed = i - at;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t length = valid_sequence(bytes, at, consumed);
    if (length == 0) {
      out += REPLACEMENT;
      at += consumed;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t consumed = 0;
    const std::size_t length = valid_sequence(utf8, at, consumed);
    // A four-byte sequence lies beyond U+FFFF and takes a surrogate pair; every other sequence,
    // and each invalid span, counts as one unit.
    units += length == 4 ? 2 : 1;
    at += length == 0 ? consumed : length;
  }
  return units;
}

std::string first_scalars(std::string_view utf8, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // A byte that is not 10xxxxxx starts a scalar; meeting the start of scalar count+1 cuts there.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (seen == count) return std::string(utf8.substr(0, i));
      ++seen;
    }
  }
  return std::string(utf8);
}

std::string quoted_for_terminal(std::string_view bytes, std::size_t max_characters) {
  std::string out = "\"";
  std::size_t at = 0;
  // Each pass shows one character, and an invalid span advances one byte at a time, so each of its
  // bytes takes a \xHH of its own.
  for (std::size_t shown = 0; at < bytes.size() && shown < max_characters; ++shown) {
    std::size_t consumed = 0;
    const std::size_t length = valid_sequence(bytes, at, consumed);
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (length == 0) {
      append_escaped(out, "\\x", byte);
      ++at;
      continue;
    }
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) <= 0x9F) {
      append_escaped(out, "\\u00", static_cast<unsigned char>(bytes[at + 1]));
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      append_escaped(out, "\\x", byte);
    } else {
      out.append(bytes.substr(at, length));
    }
    at += length;
  }
  out += '"';
  if (at < bytes.size()) out += "…";
  return out;
}

}  // namespace orvane

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "core/settings/fields.h"
#include "core/settings/settings.h"

namespace orvane {
namespace {

std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

const char* boolean(bool value) { return value ? "true" : "false"; }

// Separators of the two forms: the compact one has none, the pretty one puts
// every member on a line of its own.
struct Layout {
  bool pretty;
  std::string open_member(int depth) const {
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
    out += layout.open_member(2) + quoted(items[i]);
  }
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
    std::visit([&](auto member) { write_value(s.*member, layout, out); }, field.member);
  }
  out += layout.close(0);
  out += '}';
}

}  // namespace

// Digits from the shortest round-trip form, laid out as decimal notation for
// exponents that keep the number short and scientific ("1e30", "1.5e-7")
// otherwise; a whole decimal number always ends in ".0".
std::string format_json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, end);
  std::string sign;
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const auto e_at = text.find('e');
  std::string digits = text.substr(0, e_at);
  const int exponent = std::atoi(text.c_str() + e_at + 1);
  if (const auto dot = digits.find('.'); dot != std::string::npos) digits.erase(dot, 1);
  // value = 0.d1d2...dn x 10^kk
  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;
  std::string out = sign;
  if (kk >= length && kk <= 16) {
    out += digits + std::string(static_cast<size_t>(kk - length), '0') + ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<size_t>(kk)) + "." + digits.substr(static_cast<size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0." + std::string(static_cast<size_t>(-kk), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (length > 1) out += "." + digits.substr(1);
    out += "e" + std::to_string(kk - 1);
  }
  return out;
}

void serialize_settings(const Settings& settings, std::string& sink) {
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

#include <cctype>

#include "assets/assets.h"
#include "core/text/ascii.h"

namespace orvane {
namespace {

std::string meta_element(std::string_view policy) {
  std::string escaped;
  for (const char c : policy) {
    if (c == '"') {
      escaped += "&quot;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else {
      escaped += c;
    }
  }
  return "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escaped + "\">";
}

// The end of the opening head tag ("<head>" or "<head ...>"), or npos.
std::size_t after_head_tag(std::string_view html) {
  const std::string lower = ascii_lower(html);
  for (std::size_t at = lower.find("<head"); at != std::string::npos;
       at = lower.find("<head", at + 1)) {
    const std::size_t next = at + 5;
    if (next < lower.size() &&
        (lower[next] == '>' || std::isspace(static_cast<unsigned char>(lower[next])))) {
      const std::size_t close = lower.find('>', next);
      return close == std::string::npos ? std::string::npos : close + 1;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string with_security_policy(std::string_view html, std::string_view policy) {
  const std::string meta = meta_element(policy);
  const std::size_t at = after_head_tag(html);
  // Without a head tag the element still lands in the implied head when it
  // comes first after the doctype.
  if (at == std::string::npos) {
    std::size_t start = 0;
    if (html.size() >= 9) {
      const std::string opening = ascii_lower(html.substr(0, 9));
      const std::size_t close = html.find('>');
      if (opening == "<!doctype" && close != std::string_view::npos) start = close + 1;
    }
    return std::string(html.substr(0, start)) + meta + std::string(html.substr(start));
  }
  std::string served(html.substr(0, at));
  served += meta;
  served += html.substr(at);
  return served;
}

}  // namespace orvane

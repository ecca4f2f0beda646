#include "integrations/n8n_address.h"

#include <algorithm>
#include <array>

#include <asio/ip/address.hpp>

#include "core/text/ascii.h"

namespace orvane {
namespace {

bool local_v4(const asio::ip::address_v4& address) {
  const auto b = address.to_bytes();
  return b[0] == 127 || b[0] == 10 || (b[0] == 172 && (b[1] & 0xF0) == 16) ||
         (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254);
}

bool local_v6(const asio::ip::address_v6& address) {
  if (address.is_v4_mapped())
    return local_v4(asio::ip::make_address_v4(asio::ip::v4_mapped, address));
  const auto b = address.to_bytes();
  const bool unique_local = (b[0] & 0xFE) == 0xFC;                // fc00::/7
  const bool link_local = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;  // fe80::/10
  return address.is_loopback() || unique_local || link_local;
}

// The host of an http address, taken strictly: an authority of plain
// characters only, the user part before the last "@" dropped, an IPv6
// literal in brackets. Nothing when the authority is not of that form.
std::optional<std::string> strict_host(std::string_view rest) {
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  static constexpr std::string_view allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~%!$&'()*+,;=:@[]";
  if (authority.find_first_not_of(allowed) != std::string_view::npos) return std::nullopt;
  std::string_view host_port = authority.substr(authority.rfind('@') + 1);
  if (host_port.starts_with('[')) {
    const auto close = host_port.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view after = host_port.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return std::nullopt;
    return std::string(host_port.substr(1, close - 1));
  }
  const std::string_view host = host_port.substr(0, host_port.find(':'));
  if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  return std::string(host);
}

bool local_host(const std::string& host) {
  if (ascii_lower(host) == "localhost") return true;
  std::error_code error;
  const auto address = asio::ip::make_address(host, error);
  if (error) return false;
  return address.is_v4() ? local_v4(address.to_v4()) : local_v6(address.to_v6());
}

}  // namespace

std::string n8n_base(std::string_view stored) {
  while (stored.ends_with('/')) stored.remove_suffix(1);
  return std::string(stored);
}

std::optional<std::string> n8n_address_refusal(std::string_view base) {
  // Only an address that plainly starts with https:// is secure; any other
  // form (http, "http:/host", no scheme) must name a local host. The HTTP
  // client reads such forms leniently, so they are not left to it.
  if (ascii_lower(base.substr(0, 8)) == "https://") return std::nullopt;
  if (ascii_lower(base.substr(0, 7)) == "http://") {
    const auto host = strict_host(base.substr(7));
    if (host && local_host(*host)) return std::nullopt;
  }
  return "n8n: the address is plain http to a host outside this machine and the local network; "
         "the key is sent over http only to localhost or a private or link-local IP address, so "
         "use https";
}

std::string n8n_path_segment(std::string_view id) {
  static constexpr std::string_view hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

}  // namespace orvane

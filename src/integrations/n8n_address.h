#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The stored n8n address without any of its trailing slashes; nothing else
// is changed.
std::string n8n_base(std::string_view stored);

// Why the key must not be sent to the address, or nothing when it may: an
// https address goes anywhere; a plain http address only to this machine
// (localhost, a loopback address) or a private or link-local IP address
// given as such; any other form not at all. The text names no part of the
// address, which may hold a user name and password.
std::optional<std::string> n8n_address_refusal(std::string_view base);

// The execution id as one path segment: every byte but letters, digits, "-",
// "_" and "~" percent-encoded, so that no "/", "?", "#" or dot segment of an
// answer can change the address.
std::string n8n_path_segment(std::string_view id);

}  // namespace orvane

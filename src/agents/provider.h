#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// Which agent answers; the order is the table index the prompt assembly uses.
enum class Provider { Claude = 0, Search = 1, ChatGpt = 2, Cursor = 3, Copilot = 4 };

inline constexpr std::array<Provider, 5> ALL_PROVIDERS = {
    Provider::Claude, Provider::Search, Provider::ChatGpt, Provider::Cursor, Provider::Copilot};

// The JSON value of a provider ("claude", "search", "chatgpt", "cursor", "copilot").
std::string_view provider_id(Provider provider);
// The exact JSON value back to the provider; any other text gives nothing.
std::optional<Provider> parse_provider(std::string_view id);

}  // namespace orvane

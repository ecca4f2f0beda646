#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Which agent answers; the order is the table index the prompt assembly uses.
enum class Provider { Claude = 0, Search = 1, ChatGpt = 2, Cursor = 3, Copilot = 4 };

inline constexpr std::array<Provider, 5> ALL_PROVIDERS = {
    Provider::Claude, Provider::Search, Provider::ChatGpt, Provider::Cursor, Provider::Copilot};

// The providers' names in the chat command's error texts, by index.
inline constexpr std::array<std::string_view, 5> PROVIDER_LABELS = {"Claude", "검색", "ChatGPT",
                                                                    "Cursor", "Copilot"};

// The JSON value of a provider ("claude", "search", "chatgpt", "cursor", "copilot").
std::string_view provider_id(Provider provider);
// The exact JSON value back to the provider; any other text gives nothing.
std::optional<Provider> parse_provider(std::string_view id);
// The provider's name in user texts (PROVIDER_LABELS).
std::string_view provider_label(Provider provider);

}  // namespace orvane

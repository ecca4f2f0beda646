/*
 * Converts providers to and from their JSON ids and user labels by indexing fixed tables with the
 * enum's value, so IDS and PROVIDER_LABELS must stay in the enum's order.
 */
#include "agents/provider.h"

namespace orvane {
namespace {

constexpr std::array<std::string_view, 5> IDS = {"claude", "search", "chatgpt", "cursor",
                                                 "copilot"};

}  // namespace

std::string_view provider_id(Provider provider) { return IDS[static_cast<size_t>(provider)]; }

std::optional<Provider> parse_provider(std::string_view id) {
  for (const Provider provider : ALL_PROVIDERS) {
    if (provider_id(provider) == id) return provider;
  }
  return std::nullopt;
}

std::string_view provider_label(Provider provider) {
  return PROVIDER_LABELS[static_cast<size_t>(provider)];
}

}  // namespace orvane

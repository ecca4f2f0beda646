#include "agents/provider.h"

#include <nlohmann/json.hpp>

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

std::expected<Provider, std::string> read_provider(const nlohmann::json& value) {
  constexpr std::string_view EXPECTED =
      "expected one of `claude`, `search`, `chatgpt`, `cursor`, `copilot`";
  if (!value.is_string()) {
    return std::unexpected("invalid type: " + std::string(value.type_name()) + ", " +
                           std::string(EXPECTED));
  }
  const auto& text = value.get_ref<const std::string&>();
  if (auto provider = parse_provider(text)) return *provider;
  return std::unexpected("unknown variant `" + text + "`, " + std::string(EXPECTED));
}

std::string_view provider_label(Provider provider) {
  return PROVIDER_LABELS[static_cast<size_t>(provider)];
}

}  // namespace orvane

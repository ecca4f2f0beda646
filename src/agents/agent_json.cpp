#include "agents/agent_json.h"

#include "core/text/white_space.h"

namespace orvane {

std::optional<nlohmann::json> parse_json_line(std::string_view line) {
  const std::string_view text = trim_white_space(line);
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::string> text_field(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

const nlohmann::json* object_field(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  if (found == value.end() || !found->is_object()) return nullptr;
  return &*found;
}

bool true_field(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return false;
  const auto found = value.find(key);
  return found != value.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace orvane

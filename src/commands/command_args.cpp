/*
 * Builds the error texts for command arguments and converts JSON values into the basic argument
 * types. Each reader checks the JSON type first and, on a mismatch, returns an error naming what
 * it expected. The enum readers list the accepted names in their unknown-variant message.
 */
#include "commands/command_args.h"

namespace orvane {

std::string missing_key_text(std::string_view key) {
  return "missing field `" + std::string(key) + "`";
}

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view err) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(err);
}

std::expected<bool, std::string> ArgReader<bool>::read(const CommandJson& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type_text(value, "a boolean"));
  return value.get<bool>();
}

std::expected<double, std::string> ArgReader<double>::read(const CommandJson& value) {
  // Any JSON number, integer or floating, is accepted and converted to double; "f64" only labels
  // the expected type in the message.
  if (!value.is_number()) return std::unexpected(invalid_type_text(value, "f64"));
  return value.get<double>();
}

std::expected<std::string, std::string> ArgReader<std::string>::read(const CommandJson& value) {
  if (!value.is_string()) return std::unexpected(invalid_type_text(value, "a string"));
  return value.get<std::string>();
}

// Every value must be a string, and the first value that is not fails the whole map.
std::expected<TextMap, std::string> ArgReader<TextMap>::read(const CommandJson& value) {
  if (!value.is_object()) return std::unexpected(invalid_type_text(value, "a map"));
  TextMap map;
  for (const auto& [key, item] : value.items()) {
    if (!item.is_string()) return std::unexpected(invalid_type_text(item, "a string"));
    // A key given twice keeps its last value.
    map[key] = item.get<std::string>();
  }
  return map;
}

std::expected<Settings, std::string> ArgReader<Settings>::read(const CommandJson& value) {
  return deserialize_settings(value);
}

std::expected<Provider, std::string> ArgReader<Provider>::read(const CommandJson& value) {
  if (!value.is_string()) return std::unexpected(invalid_type_text(value, "a string"));
  const auto text = value.get<std::string>();
  // On an unknown name, the error lists each provider id in ALL_PROVIDERS order, each in backticks
  // and joined by ", "; for ids p and q it reads "`p`, `q`".
  if (auto provider = parse_provider(text)) return *provider;
  std::string expected;
  for (const Provider known : ALL_PROVIDERS) {
    expected += (expected.empty() ? "`" : ", `") + std::string(provider_id(known)) + "`";
  }
  return std::unexpected("unknown variant `" + text + "`, expected one of " + expected);
}

std::expected<Ai, std::string> ArgReader<Ai>::read(const CommandJson& value) {
  constexpr std::string_view EXPECTED = "expected one of `claude`, `chatgpt`, `cursor`, `copilot`";
  const auto unknown = [&](const std::string& text) {
    return std::unexpected("unknown variant `" + text + "`, " + std::string(EXPECTED));
  };
  // A string names the agent directly; parse_ai decides which names are known.
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (auto ai = parse_ai(text)) return *ai;
    return unknown(text);
  }
  if (!value.is_object()) return std::unexpected(invalid_type_text(value, "enum Ai"));
  // The object form names the agent by its one key, which carries no data.
  if (value.size() != 1) {
    return std::unexpected("invalid length " + std::to_string(value.size()) +
                           ", expected map with a single key");
  }
  const auto entry = value.begin();
  const auto ai = parse_ai(entry.key());
  if (!ai) return unknown(entry.key());
  if (!entry.value().is_null())
    return std::unexpected(invalid_type_text(entry.value(), "unit variant"));
  return *ai;
}

}  // namespace orvane

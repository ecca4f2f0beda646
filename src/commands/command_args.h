#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "agents/ai.h"
#include "agents/provider.h"
#include "core/settings/settings.h"
#include "core/text/json_text.h"

namespace orvane {

using CommandJson = nlohmann::ordered_json;

// One page argument of a command: the key it is read from and, through its
// type, the reader that converts the value.
template <typename T>
struct Arg {
  std::string_view key;
};

// A map from text to text, as "finish_setup" receives its connections.
using TextMap = std::map<std::string, std::string>;

// "missing field `{key}`"
std::string missing_key_text(std::string_view key);
// "invalid args `{key}` for command `{cmd}`: {err}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view err);

// The readers of the argument types. The type of a later command gets its
// own ArgReader next to the rest of its code.
template <typename T>
struct ArgReader;

template <>
struct ArgReader<bool> {
  static std::expected<bool, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<double> {
  static std::expected<double, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<std::string> {
  static std::expected<std::string, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<TextMap> {
  static std::expected<TextMap, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<Settings> {
  static std::expected<Settings, std::string> read(const CommandJson& value);
};
template <>
struct ArgReader<Provider> {
  static std::expected<Provider, std::string> read(const CommandJson& value);
};
// An agent of the setup commands: its value as a string, or an object whose
// only key is that value and holds null; nothing else.
template <>
struct ArgReader<Ai> {
  static std::expected<Ai, std::string> read(const CommandJson& value);
};

// Looks the key up in the argument object and converts its value; the error is
// the whole "invalid args" text.
template <typename T>
std::expected<T, std::string> read_arg(const CommandJson& args, Arg<T> arg,
                                       std::string_view command) {
  // Only an object holds keys: any other argument value lacks every key.
  const auto found = args.is_object() ? args.find(std::string(arg.key)) : args.end();
  if (found == args.end()) {
    return std::unexpected(invalid_args_text(arg.key, command, missing_key_text(arg.key)));
  }
  auto value = ArgReader<T>::read(*found);
  if (!value) return std::unexpected(invalid_args_text(arg.key, command, value.error()));
  return value;
}

}  // namespace orvane

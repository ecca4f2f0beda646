/*
 * Writes compact JSON by walking the value recursively, handing floating-point numbers to
 * format_json_number and every other scalar to the library's dump; it also words a value's kind
 * for type errors.
 */
#include "core/text/json_text.h"

#include "core/text/json_number.h"

namespace orvane {
namespace {

void append(const nlohmann::ordered_json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ',';
      first = false;
      // Dumping the key as a one-string JSON value gives it its quotes and escapes.
      out += nlohmann::ordered_json(key).dump();
      out += ':';
      append(item, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i) out += ',';
      append(value[i], out);
    }
    out += ']';
  } else if (value.is_number_float()) {
    // Only floats take the settings form; integers, strings, booleans and null fall to dump below.
    out += format_json_number(value.get<double>());
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string describe_json(const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Type::string:
      return "string " + value.dump();
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::number_float:
      return "floating point `" + value.dump() + "`";
    // Every type not listed above, the signed and unsigned integers among them, is described as an
    // integer.
    default:
      return "integer `" + value.dump() + "`";
  }
}

std::string invalid_type_text(const nlohmann::ordered_json& value, std::string_view expected) {
  return "invalid type: " + describe_json(value) + ", expected " + std::string(expected);
}

std::string json_text(const nlohmann::ordered_json& value) {
  std::string out;
  append(value, out);
  return out;
}

}  // namespace orvane

/*
 * Readers of object members that answer null or nullopt rather than throwing: member does the kind
 * check and the lookup, and each of the others narrows its answer to one JSON kind.
 */
#include "core/text/json_members.h"

namespace orvane {

using Json = nlohmann::ordered_json;

const Json* member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

const Json* object_member(const Json& value, std::string_view key) {
  const Json* found = member(value, key);
  return found && found->is_object() ? found : nullptr;
}

const Json* list_member(const Json& value, std::string_view key) {
  const Json* found = member(value, key);
  return found && found->is_array() ? found : nullptr;
}

std::optional<std::string> text_member(const Json& value, std::string_view key) {
  const Json* found = member(value, key);
  if (!found || !found->is_string()) return std::nullopt;
  // The is_string check above is what keeps this get from throwing.
  return found->get<std::string>();
}

bool member_is_true(const Json& value, std::string_view key) {
  const Json* found = member(value, key);
  return found && found->is_boolean() && found->get<bool>();
}

}  // namespace orvane

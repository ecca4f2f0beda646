#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// Reading the members of JSON that other programs and services write. Every
// reader takes any JSON value and answers "absent" for a value of another
// kind, so that an unexpected answer never throws. A text is a JSON string
// only: null, a number or an object in its place counts as missing.

// The member of an object; nothing when the value is no object or lacks it.
const nlohmann::ordered_json* member(const nlohmann::ordered_json& value, std::string_view key);
// The member when it is of that kind; nothing otherwise.
const nlohmann::ordered_json* object_member(const nlohmann::ordered_json& value,
                                            std::string_view key);
const nlohmann::ordered_json* list_member(const nlohmann::ordered_json& value,
                                          std::string_view key);
std::optional<std::string> text_member(const nlohmann::ordered_json& value, std::string_view key);
// Whether the member is the boolean true.
bool member_is_true(const nlohmann::ordered_json& value, std::string_view key);

}  // namespace orvane

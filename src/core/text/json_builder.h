#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// What becomes of a key that an object gives twice.
enum class RepeatedKey {
  // Both stay, as two members in document order: looking the key up finds the
  // first, items() meets every one, so that a record reader can refuse it.
  KeepEach,
  // The later value replaces the earlier one in its place, as nlohmann's own
  // reader does.
  LastWins,
};

struct JsonBuildRules {
  // Objects and arrays nested deeper than this fail with "recursion limit exceeded".
  int max_depth;
  // For the members of the outermost object, and for those of every object within.
  RepeatedKey top_level_repeats;
  RepeatedKey nested_repeats;
};

// Reads JSON text like nlohmann's own reader (strictly: nothing may follow the
// value), with the repeated keys and the nesting bound the rules give. The error
// is the reader's description when the text is no JSON, "a NUL byte is not JSON"
// for a text holding one.
std::expected<nlohmann::ordered_json, std::string> build_json(std::string_view text,
                                                              const JsonBuildRules& rules);

}  // namespace orvane

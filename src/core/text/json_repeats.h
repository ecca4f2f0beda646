#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// How deep a page's argument text may nest its objects and arrays: far beyond
// any record the pages send, and shallow enough that reading or copying the
// value cannot exhaust a thread's stack.
inline constexpr int MAX_ARGUMENT_DEPTH = 256;

// Parses a page's argument text like nlohmann's own reader, except that an
// object within the outermost one keeps a key given twice as two members, in
// document order, so that a record reader can refuse the repeat (the
// outermost object, the map of the arguments, keeps the last value of a
// repeated key, as nlohmann does); that a \u escape of a lone UTF-16
// surrogate (which a page's text may hold) reads as U+FFFD; and that nesting
// deeper than MAX_ARGUMENT_DEPTH fails with "recursion limit exceeded".
// Looking a key up finds its first member; iterating with items() meets every
// member. The error is the reader's description when the text is no JSON.
std::expected<nlohmann::ordered_json, std::string> parse_json_keeping_repeats(
    std::string_view text);

}  // namespace orvane

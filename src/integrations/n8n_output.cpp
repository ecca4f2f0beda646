/*
 * Turns an n8n output item's JSON object into short preview lines. n8n_output_lines walks the
 * object's keys, and n8n_output_line formats each value by its kind.
 */
#include "integrations/n8n_output.h"

#include "core/text/json_text.h"
#include "core/text/utf8.h"

namespace orvane {
namespace {

constexpr std::size_t OUTPUT_TEXT_LIMIT = 50;
constexpr std::size_t OUTPUT_LINES = 4;

}  // namespace

std::string n8n_output_line(std::string_view key, const Json& value) {
  std::string shown;
  if (value.is_string()) {
    shown = first_scalars(value.get_ref<const std::string&>(), OUTPUT_TEXT_LIMIT);
  } else if (value.is_array()) {
    shown = "[" + std::to_string(value.size()) + "]";
  } else if (value.is_object()) {
    shown = "{…}";
  } else {
    // Numbers, booleans and null print as compact JSON, such as 3, true or null.
    shown = json_text(value);
  }
  return std::string(key) + ": " + shown;
}

std::optional<std::string> n8n_output_lines(const Json* json) {
  if (!json || !json->is_object()) return std::nullopt;
  std::string lines;
  std::size_t written = 0;
  for (const auto& [key, value] : json->items()) {
    // The limit is checked before counting, so at most four lines are written; written++ puts a
    // line feed before every line but the first.
    if (written == OUTPUT_LINES) break;
    if (written++) lines += '\n';
    lines += n8n_output_line(key, value);
  }
  return lines;
}

}  // namespace orvane

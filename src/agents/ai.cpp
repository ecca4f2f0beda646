/*
 * Maps each Ai to its JSON id and label by its index, and an id back to an Ai.
 */
#include "agents/ai.h"

namespace orvane {
namespace {

// Indexed by the enum's value, so this order must stay that of Ai.
constexpr std::array<std::string_view, 4> IDS = {"claude", "chatgpt", "cursor", "copilot"};

}  // namespace

std::string_view ai_id(Ai ai) { return IDS[static_cast<std::size_t>(ai)]; }

std::string_view ai_label(Ai ai) { return AI_LABELS[static_cast<std::size_t>(ai)]; }

std::optional<Ai> parse_ai(std::string_view id) {
  for (const Ai ai : ALL_AIS) {
    if (ai_id(ai) == id) return ai;
  }
  return std::nullopt;
}

}  // namespace orvane

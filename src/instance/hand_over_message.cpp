#include "instance/hand_over_message.h"

#include <nlohmann/json.hpp>

namespace orvane {

std::string hand_over_message(const std::optional<std::string>& tray_item,
                              const std::vector<std::string>& args, const std::string& folder) {
  // Of what is handed over only the tray item is used; else the running
  // instance only learns that the program was started again.
  nlohmann::json fields{{"args", args}, {"cwd", folder}};
  if (tray_item) fields["tray"] = *tray_item;
  // Bytes that are no UTF-8 become U+FFFD rather than failing the start.
  return fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<HandedStart> read_hand_over_message(std::string_view message) {
  const auto fields = nlohmann::json::parse(message, nullptr, false);
  if (!fields.is_object()) return std::nullopt;
  const auto tray = fields.find("tray");
  if (tray == fields.end() || !tray->is_string()) return HandedStart{};
  return HandedStart{tray->get<std::string>()};
}

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The message a start hands over: one compact JSON object of its arguments,
// its working folder and its tray item, ended by a line feed.
std::string hand_over_message(const std::optional<std::string>& tray_item,
                              const std::vector<std::string>& args, const std::string& folder);

// What the running instance takes from a start's message: only its tray item.
struct HandedStart {
  std::optional<std::string> tray_item;
};

// The message up to its line feed; none when it is no JSON object. A tray
// item that is no string counts as none.
std::optional<HandedStart> read_hand_over_message(std::string_view message);

}  // namespace orvane

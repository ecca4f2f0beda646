#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/ports/command_bridge.h"
#include "core/ports/shell.h"

namespace orvane {

// The program was started again. A start with a tray item is a click of that
// item (`click`, the tray menu's own handler); any other start opens the
// island's default view. The second start's other arguments and its folder
// are not used. Main thread.
void on_second_instance(Shell& shell, const std::optional<std::string>& tray_item,
                        const TrayMenuHandler& click);

// This start's own tray item, when no instance ran before it: the island's
// page must listen before its items ("open", "pause") mean anything, so the
// click waits for the island's "boot", and comes after its reply.
class StartTrayClick {
 public:
  explicit StartTrayClick(std::optional<std::string> item) : item_(std::move(item)) {}
  // The item, once, after the call that lets it through. Main thread.
  std::optional<std::string> take_after(const CommandCall& call);

 private:
  std::optional<std::string> item_;
};

}  // namespace orvane

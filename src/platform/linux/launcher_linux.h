#pragma once

#include "core/ports/launcher.h"

namespace orvane {

// Hands links to xdg-open: started without a shell, the link as its one
// argument, never waited for (a thread of its own reaps it).
class XdgOpenLauncher final : public Launcher {
 public:
  void open_link(std::string_view link) override;
};

}  // namespace orvane

#pragma once

#include <string_view>

#include "core/ports/launcher.h"
#include "platform/platform.h"

namespace orvane {

// Hands links to xdg-open: started without a shell, the link as its one
// argument, with a copy of the environment taken under its lock, never waited
// for (a thread of its own reaps it).
class XdgOpenLauncher final : public Launcher {
 public:
  explicit XdgOpenLauncher(ProgramFinder find_program) : find_program_(std::move(find_program)) {}
  void open_link(std::string_view link) override;

 private:
  ProgramFinder find_program_;
};

}  // namespace orvane

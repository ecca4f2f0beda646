#pragma once

#include <string_view>

namespace orvane {

// Hands things to the system: a link to its default handler. Any thread;
// never waits for the started program.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // A start failure is not reported.
  virtual void open_link(std::string_view link) = 0;
};

}  // namespace orvane

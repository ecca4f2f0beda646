#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace orvane {

// A program to start in a visible console window of its own.
struct ConsoleCommand {
  std::filesystem::path program;
  std::vector<std::string> args;      // UTF-8, in order, without the program itself
  std::filesystem::path working_dir;  // empty: the current folder
  bool operator==(const ConsoleCommand&) const = default;
};

// Hands things to the system: a link to its default handler, a program to a
// console window of its own. Any thread; never waits for the started program.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // A start failure is not reported.
  virtual void open_link(std::string_view link) = 0;
  // The child keeps its window until the user closes it; the error is the
  // system's text when it cannot be started.
  virtual Status open_console(const ConsoleCommand& command) = 0;
};

}  // namespace orvane

// The agent finders of the Windows build: the Windows rules over the process
// environment.
#include "agents/locate.h"
#include "agents/locate_windows_rules.h"

namespace orvane {

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
  return windows_search::find_on_path(name, process_environment());
}

std::optional<std::filesystem::path> find_npm_cli(std::string_view name) {
  return windows_search::find_npm_cli(name, process_environment());
}

std::optional<std::filesystem::path> find_claude() {
  return windows_search::find_claude(process_environment());
}

std::optional<LocatedCli> find_cursor_agent() {
  return windows_search::find_cursor_agent(process_environment());
}

}  // namespace orvane

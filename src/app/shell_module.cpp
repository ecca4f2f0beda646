/*
 * Loads the shell's module entry point from the given folders and calls it with the configuration,
 * turning a load failure or a negative return code into the fatal message.
 */
#include "app/shell_module.h"

#include "core/desktop/fatal_text.h"
#include "core/system/trace.h"
#include "platform/linux/module_identity.h"
#include "platform/linux/module_loader.h"

namespace orvane {

std::expected<int, std::string> run_shell_module(const std::vector<std::filesystem::path>& folders,
                                                 ShellConfig config) {
  // Never closed: the process ends inside the shell's event loop.
  const auto entry =
      load_module_entry(folders, SHELL_MODULE_FILE, build_identity(), SHELL_MODULE_ENTRY);
  if (!entry)
    return std::unexpected(run_fatal_text("the shell could not be loaded: " + entry.error()));
  trace_point("shell loaded");
  std::string failure;
  // A negative code counts as failure, with the text the entry left in `failure`; any other code
  // is returned unchanged.
  const int code = reinterpret_cast<ShellModuleEntry>(*entry)(&config, &failure);
  if (code < 0) return std::unexpected(failure);
  return code;
}

}  // namespace orvane

#include "app/shell_module.h"

#include <dlfcn.h>

#include "core/system/trace.h"

namespace orvane {

std::expected<int, std::string> run_shell_module(const std::vector<std::filesystem::path>& folders,
                                                 ShellConfig config) {
  std::string reasons;
  for (const auto& folder : folders) {
    const std::filesystem::path file = folder / SHELL_MODULE_FILE;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    // Never closed: the process ends inside the shell's event loop. Bound
    // lazily, as a program's own libraries are.
    void* module = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
      const char* why = ::dlerror();
      reasons += std::string("; ") + (why ? why : file.string());
      continue;
    }
    auto entry = reinterpret_cast<ShellModuleEntry>(::dlsym(module, SHELL_MODULE_ENTRY));
    if (entry == nullptr) {
      reasons += "; " + file.string() + " has no entry " + SHELL_MODULE_ENTRY;
      continue;
    }
    trace_point("shell loaded");
    std::string failure;
    const int code = entry(&config, &failure);
    if (code < 0) return std::unexpected(failure);
    return code;
  }
  return std::unexpected(std::string("the shell could not be loaded: no usable ") +
                         SHELL_MODULE_FILE + reasons);
}

}  // namespace orvane

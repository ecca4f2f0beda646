#include "platform/linux/module_loader.h"

#include <dlfcn.h>

namespace orvane {

std::expected<void*, std::string> load_module_entry(
    const std::vector<std::filesystem::path>& folders, const std::string& file,
    const std::string& entry) {
  std::string reasons;
  for (const auto& folder : folders) {
    const std::filesystem::path path = folder / file;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
      const char* why = ::dlerror();
      reasons += std::string("; ") + (why ? why : path.string());
      continue;
    }
    if (void* found = ::dlsym(module, entry.c_str())) return found;
    reasons += "; " + path.string() + " has no entry " + entry;
  }
  return std::unexpected("no usable " + file + reasons);
}

}  // namespace orvane

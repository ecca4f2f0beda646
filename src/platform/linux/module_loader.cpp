/*
 * Tries the folders in order, skipping any where the file is absent. It returns the entry from the
 * first copy that passes check_module_file, loads and exports it. Each copy that is found but
 * rejected adds its path and reason to the error text.
 */
#include "platform/linux/module_loader.h"

#include <dlfcn.h>

#include "platform/linux/module_file.h"

namespace orvane {
namespace {

std::string folder_list(const std::vector<std::filesystem::path>& folders) {
  std::string list;
  for (const auto& folder : folders) list += (list.empty() ? "" : ", ") + folder.string();
  return list;
}

}  // namespace

std::expected<void*, std::string> load_module_entry(
    const std::vector<std::filesystem::path>& folders, const std::string& file,
    std::string_view identity, const std::string& entry) {
  std::string reasons;
  for (const auto& folder : folders) {
    const std::filesystem::path path = folder / file;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    // The first reason follows ": " after the folder list, later ones follow "; ".
    reasons += (reasons.empty() ? ": " : "; ") + path.string() + " ";
    // Only a file that passed the check is handed to the loader, which runs
    // its code as it maps it.
    if (auto checked = check_module_file(path, identity, entry); !checked) {
      reasons += checked.error();
      continue;
    }
    // RTLD_NODELETE keeps the module mapped even after a dlclose, so the returned entry stays
    // callable.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
      const char* why = ::dlerror();
      reasons += std::string("could not be loaded: ") + (why ? why : "no reason given");
      continue;
    }
    // A copy without the entry is passed over, and the next folder is tried.
    if (void* found = ::dlsym(module, entry.c_str())) return found;
    reasons += "has no entry " + entry;
  }
  // No reasons means that no folder held the file at all.
  if (reasons.empty()) return std::unexpected("no " + file + " in " + folder_list(folders));
  return std::unexpected("no usable " + file + " in " + folder_list(folders) + reasons);
}

}  // namespace orvane

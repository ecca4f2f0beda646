#include "platform/linux/module_http_client.h"

#include <dlfcn.h>

#include "platform/curl/http_module.h"

namespace orvane {

ModuleHttpClientFactory::ModuleHttpClientFactory(std::vector<std::filesystem::path> folders,
                                                 std::optional<std::filesystem::path> trusted_roots)
    : folders_(std::move(folders)), trusted_roots_(std::move(trusted_roots)) {}

std::expected<std::unique_ptr<HttpClient>, std::string> ModuleHttpClientFactory::make_client(
    const HttpClientOptions& options) {
  std::call_once(loaded_, [this] { load(); });
  if (!factory_) return std::unexpected(failure_);
  return factory_->make_client(options);
}

void ModuleHttpClientFactory::load() {
  std::string reasons;
  for (const auto& folder : folders_) {
    const std::filesystem::path file = folder / HTTP_MODULE_FILE;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    // Never closed: its clients and libcurl's state live until the process ends.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
      const char* why = ::dlerror();
      reasons += std::string("; ") + (why ? why : file.string());
      continue;
    }
    auto entry = reinterpret_cast<HttpModuleEntry>(::dlsym(module, HTTP_MODULE_ENTRY));
    if (entry == nullptr) {
      reasons += "; " + file.string() + " has no entry " + HTTP_MODULE_ENTRY;
      continue;
    }
    factory_.reset(entry(trusted_roots_ ? trusted_roots_->c_str() : nullptr));
    if (factory_) return;
  }
  failure_ = std::string("the HTTP client could not be loaded: no usable ") + HTTP_MODULE_FILE +
             (reasons.empty() ? "" : reasons);
}

}  // namespace orvane

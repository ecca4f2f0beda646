#include "platform/linux/module_http_client.h"

#include "platform/curl/http_module.h"
#include "platform/linux/module_loader.h"

namespace orvane {

ModuleHttpClientFactory::ModuleHttpClientFactory(std::vector<std::filesystem::path> folders,
                                                 std::string identity,
                                                 std::optional<std::filesystem::path> trusted_roots)
    : folders_(std::move(folders)),
      identity_(std::move(identity)),
      trusted_roots_(std::move(trusted_roots)) {}

std::expected<std::unique_ptr<HttpClient>, std::string> ModuleHttpClientFactory::make_client(
    const HttpClientOptions& options) {
  std::call_once(loaded_, [this] { load(); });
  if (!factory_) return std::unexpected(failure_);
  return factory_->make_client(options);
}

void ModuleHttpClientFactory::load() {
  const auto entry = load_module_entry(folders_, HTTP_MODULE_FILE, identity_, HTTP_MODULE_ENTRY);
  if (entry) {
    const auto make = reinterpret_cast<HttpModuleEntry>(*entry);
    factory_.reset(make(trusted_roots_ ? trusted_roots_->c_str() : nullptr));
  }
  if (!factory_)
    failure_ = "the HTTP client could not be loaded: " +
               (entry ? std::string(HTTP_MODULE_FILE) + " made no client" : entry.error());
}

}  // namespace orvane

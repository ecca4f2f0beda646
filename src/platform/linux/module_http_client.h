#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/http_client.h"

namespace orvane {

// The HTTP client of the module (platform/curl/http_module.h), loaded from the
// first of the folders that holds a copy of this build (module_loader.h) when
// the first client is made, so that loading it never holds the start; a module
// that was refused makes every client fail with the refusal's text. Any thread.
class ModuleHttpClientFactory final : public HttpClientFactory {
 public:
  ModuleHttpClientFactory(std::vector<std::filesystem::path> folders, std::string identity,
                          std::optional<std::filesystem::path> trusted_roots);

  std::expected<std::unique_ptr<HttpClient>, std::string> make_client(
      const HttpClientOptions& options) override;

 private:
  void load();

  std::vector<std::filesystem::path> folders_;
  std::string identity_;
  std::optional<std::filesystem::path> trusted_roots_;
  std::once_flag loaded_;
  // Set once under loaded_, read only after it.
  std::unique_ptr<HttpClientFactory> factory_;
  std::string failure_;
};

}  // namespace orvane

#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/http_client.h"

namespace orvane {

// The HTTP client of the module (platform/curl/http_module.h), loaded once
// from the first of the folders that holds a copy of this build
// (module_loader.h): on a thread of its own once start_loading is called (the
// program calls it once the island is on the screen), or by the first client
// made before that. A client asked for meanwhile waits for the load, at most
// `load_wait`; a module that was refused makes every client fail with the
// refusal's text. Any thread.
class ModuleHttpClientFactory final : public HttpClientFactory {
 public:
  static constexpr std::chrono::milliseconds LOAD_WAIT{10000};

  ModuleHttpClientFactory(std::vector<std::filesystem::path> folders, std::string identity,
                          std::optional<std::filesystem::path> trusted_roots,
                          std::chrono::milliseconds load_wait = LOAD_WAIT);
  // Waits for a load under way.
  ~ModuleHttpClientFactory() override;
  ModuleHttpClientFactory(const ModuleHttpClientFactory&) = delete;
  ModuleHttpClientFactory& operator=(const ModuleHttpClientFactory&) = delete;

  // Starts loading the module unless that has begun already.
  void start_loading();

  std::expected<std::unique_ptr<HttpClient>, std::string> make_client(
      const HttpClientOptions& options) override;

 private:
  enum class Load { NotStarted, Running, Done };

  // Claims the load for the caller; false when it is claimed already.
  bool claim_load();
  void load();

  const std::vector<std::filesystem::path> folders_;
  const std::string identity_;
  const std::optional<std::filesystem::path> trusted_roots_;
  const std::chrono::milliseconds load_wait_;

  std::mutex lock_;
  std::condition_variable loaded_;
  // Under lock_; factory_ and failure_ are set before state_ becomes Done
  // and never change after.
  Load state_ = Load::NotStarted;
  std::unique_ptr<HttpClientFactory> factory_;
  std::string failure_;
  std::thread loader_;
};

}  // namespace orvane

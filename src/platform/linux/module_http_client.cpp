/*
 * Loads the HTTP module at most once, either on a thread of its own from start_loading or inline
 * in the first make_client, whichever claims it first. claim_load moves state_ from NotStarted to
 * Running under lock_, so only one caller runs load. load publishes factory_ and failure_ and sets
 * Done under the same lock, then wakes the waiters on loaded_. make_client waits for Done and then
 * either asks the loaded factory for a client or returns the stored failure.
 */
#include "platform/linux/module_http_client.h"

#include <system_error>

#include "core/system/trace.h"
#include "platform/curl/http_module.h"
#include "platform/linux/module_loader.h"

namespace orvane {

ModuleHttpClientFactory::ModuleHttpClientFactory(std::vector<std::filesystem::path> folders,
                                                 std::string identity,
                                                 std::optional<std::filesystem::path> trusted_roots,
                                                 std::chrono::milliseconds load_wait)
    : folders_(std::move(folders)),
      identity_(std::move(identity)),
      trusted_roots_(std::move(trusted_roots)),
      load_wait_(load_wait) {}

ModuleHttpClientFactory::~ModuleHttpClientFactory() {
  // The loader thread captures this, so it must finish before the members it writes are destroyed.
  if (loader_.joinable()) loader_.join();
}

bool ModuleHttpClientFactory::claim_load() {
  std::lock_guard guard(lock_);
  if (state_ != Load::NotStarted) return false;
  state_ = Load::Running;
  return true;
}

void ModuleHttpClientFactory::start_loading() {
  if (!claim_load()) return;
  try {
    loader_ = std::thread([this] { load(); });
  } catch (const std::system_error&) {
    // No thread: the first client loads it.
    std::lock_guard guard(lock_);
    // Back to NotStarted, so the next make_client can claim the load and run it in its own thread.
    state_ = Load::NotStarted;
  }
}

std::expected<std::unique_ptr<HttpClient>, std::string> ModuleHttpClientFactory::make_client(
    const HttpClientOptions& options) {
  // When nothing has claimed the load yet, this caller loads inline, so the wait below is met at
  // once.
  if (claim_load()) load();
  {
    std::unique_lock guard(lock_);
    // With the 10000 ms default and the load still running, this call fails after 10 s, while the
    // load goes on and a later call may succeed.
    if (!loaded_.wait_for(guard, load_wait_, [this] { return state_ == Load::Done; })) {
      return std::unexpected("the HTTP client could not be loaded: still loading after " +
                             std::to_string(load_wait_.count()) + " ms");
    }
  }
  // Read without the lock: once state_ is Done, factory_ and failure_ no longer change.
  if (!factory_) return std::unexpected(failure_);
  return factory_->make_client(options);
}

void ModuleHttpClientFactory::load() {
  std::unique_ptr<HttpClientFactory> factory;
  std::string failure;
  const auto entry = load_module_entry(folders_, HTTP_MODULE_FILE, identity_, HTTP_MODULE_ENTRY);
  if (entry) {
    const auto make = reinterpret_cast<HttpModuleEntry>(*entry);
    factory.reset(make(trusted_roots_ ? trusted_roots_->c_str() : nullptr));
  }
  if (!factory) {
    failure = "the HTTP client could not be loaded: " +
              (entry ? std::string(HTTP_MODULE_FILE) + " made no client" : entry.error());
  }
  trace_point("http client loaded");
  {
    std::lock_guard guard(lock_);
    factory_ = std::move(factory);
    failure_ = std::move(failure);
    state_ = Load::Done;
  }
  loaded_.notify_all();
}

}  // namespace orvane

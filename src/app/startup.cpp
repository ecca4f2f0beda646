/*
 * Runs the migrations and settings load that come before the shell, and builds the application
 * context on its own big-stack thread, turning a thread that cannot start or a throwing build into
 * error text.
 */
#include "app/startup.h"

#include <exception>
#include <optional>

#include "core/settings/migration.h"
#include "core/system/trace.h"
#include "integrations/secret_keys.h"

namespace orvane {

StartState prepare_start(CredentialStore& credentials) {
  // Both migrations run before load_settings below, so the settings are read from the moved file.
  migrate_settings_file();
  migrate_secrets(credentials);
  trace_point("former keys");
  StartState state{load_settings(), std::make_shared<IslandControl>()};
  return state;
}

std::expected<AppContext, std::string> build_context_on_thread(
    const StackThreadRunner& run_on_thread, const std::function<AppContext()>& build) {
  constexpr std::size_t CONTEXT_STACK_BYTES = 8u * 1024 * 1024;
  std::optional<AppContext> context;
  // Stays "unknown error" when build throws something not derived from std::exception, which the
  // catch-all swallows.
  std::string failure = "unknown error";
  const Status started = run_on_thread(CONTEXT_STACK_BYTES, [&] {
    try {
      context = build();
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
    }
  });
  if (!started)
    return std::unexpected("unable to create thread with 8MiB stack: " + started.error());
  if (!context) return std::unexpected("the application context could not be built: " + failure);
  return std::move(*context);
}

}  // namespace orvane

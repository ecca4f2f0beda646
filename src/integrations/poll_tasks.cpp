/*
 * Runs the integration checks on a schedule. start_poll_tasks spawns one blocking task per
 * POLL_SCHEDULE row, each looping in poll_integration, which gates every tick on the pause flag
 * and integration_active. refresh_integration skips both gates.
 */
#include "integrations/poll_tasks.h"

#include <algorithm>

namespace orvane {
namespace {

// Without the shared state nothing counts as paused, but integration_active then answers false, so
// ticks still do nothing.
bool paused(IntegrationContext& context) { return context.shared && context.shared->paused.load(); }

}  // namespace

bool integration_active(IntegrationContext& context, std::string_view id) {
  if (!context.shared) return false;
  // The lock covers the whole search of activeIntegrations.
  std::lock_guard guard(context.shared->settings_lock);
  return std::ranges::find(context.shared->settings.activeIntegrations, id) !=
         context.shared->settings.activeIntegrations.end();
}

void poll_integration(IntegrationContext& context, PeriodicClock& clock, std::string_view id,
                      std::chrono::seconds first_delay, std::chrono::seconds period,
                      const std::function<void(IntegrationContext&)>& check) {
  repeat_periodically(clock, first_delay, period, Cadence::Grid, [&] {
    // Both are read afresh at every tick: a pause or a saved settings
    // record counts from the next tick on.
    if (paused(context)) return;
    if (!integration_active(context, id)) return;
    check(context);
  });
}

void refresh_integration(IntegrationContext& context, std::string_view id) {
  // An id that matches no row's PollRow::id is ignored.
  const auto row = std::ranges::find(POLL_SCHEDULE, id, &PollRow::id);
  if (row != POLL_SCHEDULE.end()) row->check(context);
}

void start_poll_tasks(IntegrationContext& context, AsyncRuntime& runtime, PeriodicClock& clock) {
  for (const PollRow& row : POLL_SCHEDULE) {
    // The row is captured by value, so each task keeps its own copy; context and clock are
    // captured by reference and must outlive the tasks.
    runtime.spawn_blocking([&context, &clock, row] {
      poll_integration(context, clock, row.id, row.first_delay, row.period, row.check);
    });
  }
}

}  // namespace orvane

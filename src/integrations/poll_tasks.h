#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string_view>

#include "core/system/async_runtime.h"
#include "core/system/periodic.h"
#include "integrations/checks.h"
#include "integrations/integration_context.h"

namespace orvane {

using IntegrationCheck = void (*)(IntegrationContext&);

struct PollRow {
  std::string_view id;
  IntegrationCheck check;
  std::chrono::seconds first_delay;
  std::chrono::seconds period;
};

// The seven poll tasks in the order they are started; all of them run at
// every start, and those whose integration is not active tick without acting.
inline constexpr std::array<PollRow, 7> POLL_SCHEDULE = {{
    {"integration_n8n", &check_n8n, std::chrono::seconds(3), std::chrono::seconds(15)},
    {"integration_vercel", &check_vercel, std::chrono::seconds(5), std::chrono::seconds(30)},
    {"integration_stripe", &check_stripe, std::chrono::seconds(6), std::chrono::seconds(30)},
    {"integration_resend", &check_resend, std::chrono::seconds(6), std::chrono::seconds(60)},
    {"integration_github", &check_github, std::chrono::seconds(7), std::chrono::seconds(300)},
    {"integration_calcom", &check_calcom, std::chrono::seconds(8), std::chrono::seconds(300)},
    {"integration_notion", &check_notion, std::chrono::seconds(9), std::chrono::seconds(300)},
}};

// Whether the id is among the active integrations of the settings, compared
// byte for byte; false without the shared state.
bool integration_active(IntegrationContext& context, std::string_view id);

// The body of one poll task: after the first delay a tick every period, on
// the grid first delay + k × period (Cadence::Grid). A tick does nothing
// while the program is paused or the integration is not active; else it runs
// the check to its end. Returns only when the clock stops. Blocks its thread.
void poll_integration(IntegrationContext& context, PeriodicClock& clock, std::string_view id,
                      std::chrono::seconds first_delay, std::chrono::seconds period,
                      const std::function<void(IntegrationContext&)>& check);

// Runs the check of the id once, now, whether or not the program is paused
// or the integration active; an id without a check does nothing. Blocks.
void refresh_integration(IntegrationContext& context, std::string_view id);

// Starts the task of every row of POLL_SCHEDULE on a thread of the runtime's
// own, in order; nothing stops them.
void start_poll_tasks(IntegrationContext& context, AsyncRuntime& runtime, PeriodicClock& clock);

}  // namespace orvane

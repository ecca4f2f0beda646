#pragma once

#include <optional>
#include <string>
#include <variant>

namespace orvane {

// What one run of an agent yields.
struct Answer {
  std::string text;                       // the answer as the runner extracted it
  std::optional<std::string> session_id;  // the conversation to resume next time
};
struct Failed {
  std::string message;  // a finished user-facing text, passed to the page unchanged
};
// The agent refused to resume the session id it was given.
struct SessionLost {};

using AgentOutcome = std::variant<Answer, Failed, SessionLost>;

}  // namespace orvane

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/ports/shell.h"

namespace orvane {

// An item worth announcing: a finished n8n execution, Vercel deployment or a
// new Stripe charge.
struct IntegrationOutcome {
  bool success = false;
  std::string label;
  std::optional<std::string> detail;
  bool operator==(const IntegrationOutcome&) const = default;
};

// The payload of "integration": the data record keeps its keys in insertion
// order; data is empty when error is set.
struct IntegrationPayload {
  std::string id;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  std::optional<std::string> error;
  std::optional<IntegrationOutcome> event;
};

// Compact JSON with the keys id, data, error, event in this order.
std::string serialize_integration_payload(const IntegrationPayload& payload);

// Sends "integration" to the island's listeners only; a failure is dropped.
// Any thread.
void emit_integration(Shell& shell, IntegrationPayload payload);

// "Invalid API key (401)", the service's own text for 403, else
// "API error {status}".
std::string http_error_text(std::uint16_t status, std::string_view forbidden_text);

}  // namespace orvane

/*
 * Builds the "integration" event record, delivers it to the island and maps failing HTTP statuses
 * to messages. emit_integration passes the serialized record to the shell.
 */
#include "integrations/integration_event.h"

#include "core/island/island_target.h"
#include "core/text/json_text.h"

namespace orvane {

std::string serialize_integration_payload(const IntegrationPayload& payload) {
  using Json = nlohmann::ordered_json;
  Json text = Json::object();
  text["id"] = payload.id;
  text["data"] = payload.data;
  // A missing error, event or detail is written as JSON null rather than left out, so every record
  // carries all four keys.
  text["error"] = payload.error ? Json(*payload.error) : Json(nullptr);
  if (payload.event) {
    Json event = Json::object();
    event["success"] = payload.event->success;
    event["label"] = payload.event->label;
    event["detail"] = payload.event->detail ? Json(*payload.event->detail) : Json(nullptr);
    text["event"] = std::move(event);
  } else {
    text["event"] = nullptr;
  }
  return json_text(text);
}

void emit_integration(Shell& shell, IntegrationPayload payload) {
  // Catching here keeps an exception from serializing or delivery off the caller's thread; the
  // emit's own result is discarded as well.
  try {
    (void)shell.emit(island_target(), "integration", serialize_integration_payload(payload));
  } catch (const std::exception&) {
    // A record that cannot be written is dropped like a failed delivery.
  }
}

std::string http_error_text(std::uint16_t status, std::string_view forbidden_text) {
  // Example: 401 gives "Invalid API key (401)", 403 the given text, 500 "API error 500"; any other
  // status, 2xx included, takes the last form.
  if (status == 401) return "Invalid API key (401)";
  if (status == 403) return std::string(forbidden_text);
  return "API error " + std::to_string(status);
}

}  // namespace orvane

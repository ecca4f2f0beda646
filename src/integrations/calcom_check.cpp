/*
 * Maps a Cal.com bookings answer to the data record: calcom_data runs calcom_booking over the
 * answer's data list. Each booking becomes an object with fixed keys, with defaults filling absent
 * texts. check_calcom hands the request and this mapping to run_service_check.
 */
#include "core/text/json_text.h"
#include "integrations/check_request.h"
#include "integrations/checks.h"

namespace orvane {
namespace {

// The notes' value is tried first and description only when that gives nothing; an empty result
// from either becomes none.
std::optional<std::string> attendee_notes(const Json& booking) {
  std::optional<std::string> notes;
  const Json* responses = object_member(booking, "responses");
  const Json* note = responses ? object_member(*responses, "notes") : nullptr;
  if (note) notes = text_member(*note, "value");
  if (!notes) notes = text_member(booking, "description");
  if (notes && notes->empty()) notes.reset();
  return notes;
}

}  // namespace

std::optional<Json> calcom_booking(const Json& booking) {
  if (!booking.is_object()) return std::nullopt;
  // start when present (of any type), startTime only without it.
  const Json* start = member(booking, "start");
  if (!start) start = member(booking, "startTime");
  // A start that is missing or is no string skips the booking.
  if (!start || !start->is_string()) return std::nullopt;

  const Json* id = member(booking, "id");
  std::optional<std::string> attendee_name;
  std::optional<std::string> attendee_email;
  // Only the first attendee is read, and only when it is an object.
  if (const Json* attendees = list_member(booking, "attendees");
      attendees && !attendees->empty() && attendees->front().is_object()) {
    attendee_name = text_member(attendees->front(), "name");
    attendee_email = text_member(attendees->front(), "email");
  }
  Json item = Json::object();
  // A missing id gives an empty text rather than null.
  item["id"] = id ? json_text(*id) : std::string();
  item["title"] = text_member(booking, "title").value_or("Meeting");
  item["start"] = *start;
  item["status"] = text_member(booking, "status").value_or("accepted");
  item["attendeeName"] = text_or_null(attendee_name);
  item["attendeeEmail"] = text_or_null(attendee_email);
  item["attendeeNotes"] = text_or_null(attendee_notes(booking));
  return item;
}

Json calcom_data(const Json& body) {
  Json data = Json::object();
  data["bookings"] = mapped_list(body, "data", calcom_booking);
  return data;
}

void check_calcom(IntegrationContext& context) {
  // Asks for upcoming bookings only; a refused answer carries "Key lacks access" into its error
  // text.
  run_service_check(context, {"integration_calcom",
                              "calcom-api-key",
                              "GET",
                              context.hosts.calcom + "/v2/bookings?status=upcoming",
                              {{"cal-api-version", "2024-08-13"}},
                              "",
                              "Key lacks access",
                              calcom_data});
}

}  // namespace orvane

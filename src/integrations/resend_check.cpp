/*
 * Reads Resend's recent emails and maps each to a record of id, recipients, subject, creation time
 * and last event, next to an overall total. check_resend passes its GET request and resend_data to
 * run_service_check. resend_data keeps at most five mapped emails and reads the total.
 */
#include "integrations/check_request.h"
#include "integrations/checks.h"

namespace orvane {
namespace {

constexpr std::size_t RESEND_EMAILS_SHOWN = 5;

Json recipients(const Json& email) {
  const Json* to = member(email, "to");
  // A list is taken as it is and a single text becomes a one-element list; anything else gives an
  // empty list, so "to" is always an array.
  if (to && to->is_array()) return *to;
  if (to && to->is_string()) return Json::array({*to});
  return Json::array();
}

// "total", or "count" only when "total" is absent.
Json resend_total(const Json& body) {
  const Json* total = member(body, "total");
  // When "total" is present, "count" is never consulted, even if "total" does not convert to an
  // integer.
  if (!total) total = member(body, "count");
  const auto value = total ? as_int64(*total) : std::nullopt;
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

std::optional<Json> resend_email(const Json& email) {
  if (!email.is_object()) return std::nullopt;
  const auto id = text_member(email, "id");
  if (!id) return std::nullopt;
  Json item = Json::object();
  item["id"] = *id;
  item["to"] = recipients(email);
  // A missing subject, created_at or last_event becomes empty text, unlike the total, which
  // becomes null.
  item["subject"] = text_member(email, "subject").value_or("");
  item["createdAt"] = text_member(email, "created_at").value_or("");
  item["lastEvent"] = text_member(email, "last_event").value_or("");
  return item;
}

Json resend_data(const Json& body) {
  Json data = Json::object();
  // The first five elements only, even when some of them are skipped.
  data["emails"] = mapped_list(body, "data", resend_email, RESEND_EMAILS_SHOWN);
  data["total"] = resend_total(body);
  return data;
}

void check_resend(IntegrationContext& context) {
  // The request asks for up to 100 emails, though resend_data keeps five.
  run_service_check(context, {"integration_resend",
                              "resend-api-key",
                              "GET",
                              context.hosts.resend + "/emails?limit=100",
                              {{"Accept", "application/json"}},
                              "",
                              "Key lacks access",
                              resend_data});
}

}  // namespace orvane

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "integrations/integration_context.h"
#include "integrations/service_json.h"

namespace orvane {

// One run of each service's check: at most one "integration" event to the
// island. Any thread; each blocks for its requests.
void check_calcom(IntegrationContext& context);
void check_notion(IntegrationContext& context);
void check_resend(IntegrationContext& context);
void check_vercel(IntegrationContext& context);
void check_github(IntegrationContext& context);
void check_stripe(IntegrationContext& context);
void check_n8n(IntegrationContext& context);

// One element of an answer's list as the item of the data record, keys in
// the record's order; nothing skips the element.
std::optional<Json> calcom_booking(const Json& booking);
std::optional<Json> notion_page(const Json& result);
std::optional<Json> resend_email(const Json& email);
std::optional<Json> vercel_deployment(const Json& deployment);
std::optional<Json> stripe_payment(const Json& charge);

// The data records of the single-request services from a 2xx answer's body.
Json calcom_data(const Json& body);
Json notion_data(const Json& body);
Json resend_data(const Json& body);
Json vercel_data(const Json& body);

// The Notion site's root, the url of a page that has none.
inline constexpr std::string_view NOTION_SITE = "https://www.notion.so";

}  // namespace orvane

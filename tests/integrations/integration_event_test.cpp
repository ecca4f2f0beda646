#include "integrations/integration_event.h"

#include <gtest/gtest.h>

#include "fakes/fake_shell.h"
#include "integrations/last_seen.h"

namespace orvane {
namespace {

using Json = nlohmann::ordered_json;

TEST(IntegrationPayload, IsCompactJsonWithItsKeysInOrder) {
  Json data = Json::object();
  data["workflow"] = "Nightly";
  data["status"] = "success";
  data["createdAt"] = 1700000000000.0;
  EXPECT_EQ(serialize_integration_payload({"integration_n8n", data, std::nullopt,
                                           IntegrationOutcome{true, "Nightly", "→ Set · 1 item"}}),
            R"({"id":"integration_n8n","data":{"workflow":"Nightly","status":"success",)"
            R"("createdAt":1700000000000.0},"error":null,)"
            R"("event":{"success":true,"label":"Nightly","detail":"→ Set · 1 item"}})");
  EXPECT_EQ(serialize_integration_payload(
                {"integration_vercel", Json::object(), "Invalid API key (401)", std::nullopt}),
            R"x({"id":"integration_vercel","data":{},"error":"Invalid API key (401)",)x"
            R"("event":null})");
  EXPECT_EQ(serialize_integration_payload({"integration_stripe", Json::object(), std::nullopt,
                                           IntegrationOutcome{false, "x", std::nullopt}}),
            R"({"id":"integration_stripe","data":{},"error":null,)"
            R"("event":{"success":false,"label":"x","detail":null}})");
}

TEST(IntegrationPayload, GoesToTheIslandOnly) {
  testing::FakeShell shell;
  emit_integration(shell, {"integration_github", Json::object(), std::nullopt, std::nullopt});
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].target, EventTarget::window("island"));
  EXPECT_EQ(shell.events[0].name, "integration");
}

TEST(HttpErrorText, ByStatus) {
  EXPECT_EQ(http_error_text(401, "Key lacks access"), "Invalid API key (401)");
  EXPECT_EQ(http_error_text(403, "Key lacks access"), "Key lacks access");
  EXPECT_EQ(http_error_text(404, "Key lacks access"), "API error 404");
  EXPECT_EQ(http_error_text(500, "Key lacks access"), "API error 500");
  EXPECT_EQ(http_error_text(302, ""), "API error 302");
}

TEST(NoteChange, AnnouncesEachChangeOnceAndNotTheFirstValue) {
  LastSeen seen;
  EXPECT_FALSE(seen.note_change("vercel", "A"));
  EXPECT_FALSE(seen.note_change("vercel", "A"));
  EXPECT_TRUE(seen.note_change("vercel", "B"));
  EXPECT_TRUE(seen.note_change("vercel", "A"));  // a value that comes back is a change again
  // Keys are apart.
  EXPECT_FALSE(seen.note_change("stripe", "A"));
  // A fresh memory, as after a restart, announces nothing for the same id.
  LastSeen restarted;
  EXPECT_FALSE(restarted.note_change("vercel", "A"));
}

}  // namespace
}  // namespace orvane

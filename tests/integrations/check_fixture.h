#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_credential_store.h"
#include "fakes/fake_http.h"
#include "fakes/fake_shell.h"
#include "integrations/integration_context.h"
#include "integrations/service_json.h"
#include "support/temp_env.h"

namespace orvane::testing {

// The checks' application handle in memory: a shell that records the
// events, a credential store, HTTP answered by URL, a change memory of its
// own, and the log in a temporary folder.
class CheckFixture : public ::testing::Test {
 protected:
  void store(const std::string& key, const std::string& value) {
    credentials.items[{"com.orvane.desktop", key}] = value;
  }

  // The payloads of the "integration" events, each checked to have gone to
  // the island only.
  std::vector<std::string> payloads() {
    std::vector<std::string> texts;
    for (const auto& event : shell.events_named("integration")) {
      EXPECT_EQ(event.target, EventTarget::window("island"));
      texts.push_back(event.payload);
    }
    return texts;
  }
  std::vector<Json> events() {
    std::vector<Json> parsed;
    for (const auto& text : payloads()) parsed.push_back(Json::parse(text));
    return parsed;
  }
  // The one event of a run.
  Json only_event() {
    auto all = events();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? Json() : all.front();
  }

  std::string log_text() const { return read_file(folders.local() / "Orvane" / "orvane.log"); }

  DataFolders folders;
  FakeShell shell;
  FakeCredentialStore credentials;
  FakeHttp http;
  LastSeen last_seen;
  IntegrationContext context{shell, credentials, http, ServiceHosts{}, last_seen, nullptr};
};

}  // namespace orvane::testing

#pragma once

#include <string>

#include "core/desktop/shared_state.h"
#include "core/ports/credential_store.h"
#include "core/ports/http_client.h"
#include "core/ports/shell.h"
#include "integrations/last_seen.h"

namespace orvane {

// The services' API hosts: always https and fixed in a release build; test
// builds may put one loopback address in place of all of them.
struct ServiceHosts {
  std::string calcom = "https://api.cal.com";
  std::string notion = "https://api.notion.com";
  std::string resend = "https://api.resend.com";
  std::string vercel = "https://api.vercel.com";
  std::string github = "https://api.github.com";
  std::string stripe = "https://api.stripe.com";

  static ServiceHosts all_at(const std::string& base) {
    return {base, base, base, base, base, base};
  }
};

// What a check and a poll task reach of the application: the island's events,
// the keys, HTTP clients, the API hosts, the change memory and the shared
// state with the settings and the pause flag (none: every integration counts
// as inactive). The application owns all of it for the life of the process.
struct IntegrationContext {
  Shell& shell;
  CredentialStore& credentials;
  HttpClientFactory& http;
  ServiceHosts hosts;
  LastSeen& last_seen;
  Shared* shared = nullptr;
};

}  // namespace orvane

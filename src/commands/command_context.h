#pragma once

#include "agents/chat_state.h"
#include "core/desktop/shared_state.h"
#include "core/ports/autostart.h"
#include "core/ports/credential_store.h"
#include "core/ports/http_client.h"
#include "core/ports/launcher.h"
#include "core/ports/process_runner.h"
#include "core/ports/shell.h"
#include "core/system/async_runtime.h"
#include "integrations/integration_context.h"
#include "update/latest_release.h"
#include "update/update_check.h"

namespace orvane {

// Everything a command body may reach: the application handle (the shell,
// start at log-on, links and consoles, the credential store, HTTP clients,
// what the integration checks reach), the state objects lent to the commands,
// the runner of the agents' child programs and the async runtime that runs the
// task commands. The application
// owns all of them; they must outlive every task the runtime still runs.
struct CommandContext {
  Shell& shell;
  Shared& shared;
  Chat& chat;
  Latest& latest;
  CredentialStore& credentials;
  Autostart& autostart;
  Launcher& launcher;
  HttpClientFactory& http;
  IntegrationContext& integrations;
  AsyncRuntime& runtime;
  ProcessRunner& processes;
  // The update check's reach: the shell, the link opener, HTTP, `Latest` and the feed.
  UpdateApp& update;
};

}  // namespace orvane

#pragma once

#include <memory>

#include "core/desktop/shared_state.h"
#include "core/ports/credential_store.h"
#include "core/settings/settings.h"

namespace orvane {

// What the start-up leaves for the desktop shell.
struct StartState {
  Settings settings;
  std::shared_ptr<IslandControl> island;
};

// The start-up before the shell, on the main thread before any other thread
// exists: move the former name's settings file and keys, load the settings,
// make the island control.
StartState prepare_start(CredentialStore& credentials);

}  // namespace orvane

#pragma once

#include <memory>

#include "core/desktop/shared_state.h"
#include "core/ports/credential_store.h"
#include "core/settings/settings.h"

namespace orvane {

// What the first four start-up steps leave for the desktop shell.
struct StartState {
  Settings settings;
  std::shared_ptr<IslandControl> island;
};

// Start-up steps 1 to 4, on the main thread before any other thread exists:
// move the former name's settings file and keys, load the settings, make the
// island control.
StartState prepare_start(CredentialStore& credentials);

}  // namespace orvane

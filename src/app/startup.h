#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "core/desktop/app_context.h"
#include "core/island/island_control.h"
#include "core/ports/credential_store.h"
#include "core/result.h"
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

// Runs work on a new thread with a stack of the given size and waits for it.
using StackThreadRunner = std::function<Status(std::size_t, std::function<void()>)>;

// Builds the application context on a thread with an 8 MiB stack, waiting for
// it. The error is the fatal message: the thread could not be started, or
// building threw (which would otherwise end the process with an abort).
std::expected<AppContext, std::string> build_context_on_thread(
    const StackThreadRunner& run_on_thread, const std::function<AppContext()>& build);

}  // namespace orvane

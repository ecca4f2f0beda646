#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "agents/chat_state.h"
#include "commands/command_context.h"
#include "commands/dispatch.h"
#include "core/desktop/shared_state.h"
#include "core/system/async_runtime.h"
#include "fakes/fake_autostart.h"
#include "fakes/fake_credential_store.h"
#include "fakes/fake_http.h"
#include "fakes/fake_launcher.h"
#include "fakes/fake_shell.h"
#include "support/temp_env.h"

namespace orvane::testing {

using Json = nlohmann::ordered_json;

// The whole application handle in memory, with the data folders in a
// temporary directory, and a synchronous call for the main-thread commands.
class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture() {
    shell.display_list = {Display{std::nullopt, 0, 0, 1920, 1080, 1.0}};
    shell.primary = shell.display_list[0];
    shell.windows["island"] = {};
    shell.windows["settings"] = {};
    shell.windows["setup"] = {};
  }

  // Dispatches a main-thread command and returns its one reply.
  CommandResult call(const std::string& name, Json args = Json::object()) {
    int replies = 0;
    CommandResult result = std::unexpected(std::string("no reply"));
    dispatch_command(builtin_command_table(), context, CommandCall{"island", name, std::move(args)},
                     [&](CommandResult r) {
                       ++replies;
                       result = std::move(r);
                     });
    EXPECT_EQ(replies, 1) << name;
    return result;
  }

  std::string log_text() const { return read_file(folders.local() / "Orvane" / "orvane.log"); }

  DataFolders folders;
  FakeShell shell;
  Shared shared{default_settings(), std::make_shared<IslandControl>()};
  Chat chat;
  Latest latest;
  FakeCredentialStore credentials;
  FakeAutostart autostart;
  FakeLauncher launcher;
  FakeHttp http;
  AsyncRuntime runtime{2};
  CommandContext context{shell,     shared,   chat, latest, credentials,
                         autostart, launcher, http, runtime};
};

}  // namespace orvane::testing

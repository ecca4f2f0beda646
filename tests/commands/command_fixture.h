/*
 * Provides a test fixture that assembles every collaborator a CommandContext needs, mostly fakes,
 * and offers call to run a command and collect its single reply. Members are initialized in
 * declaration order, and integrations, update and context take references to members declared
 * above them, so reordering the declarations would bind them to members not yet constructed. The
 * constructor gives the fake shell one 1920x1080 primary display and the island, settings and
 * setup windows before any test dispatches.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <future>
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
#include "fakes/fake_process_runner.h"
#include "fakes/fake_shell.h"
#include "support/temp_env.h"
#include "update/latest_release.h"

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

  // Dispatches a command and returns its one reply, waiting for it when the
  // command runs off the main thread.
  CommandResult call(const std::string& name, Json args = Json::object(),
                     std::string args_error = {}) {
    // The reply counter is shared with the callback, so a second reply is counted without setting
    // the promise twice, which would throw. The count is checked after the wait.
    auto replies = std::make_shared<std::atomic<int>>(0);
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto reply = answer->get_future();
    dispatch_command(builtin_command_table(), context,
                     CommandCall{"island", name, std::move(args), std::move(args_error)},
                     [replies, answer](CommandResult r) {
                       if (++*replies == 1) answer->set_value(std::move(r));
                     });
    // Commands answered on this thread have already set the promise by now, while off-thread ones
    // get up to ten seconds.
    if (reply.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "no reply to " << name;
      return std::unexpected(std::string("no reply"));
    }
    CommandResult result = reply.get();
    EXPECT_EQ(replies->load(), 1) << name;
    return result;
  }

  // Reads the program log from the local data folder, for tests that check what log_line wrote.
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
  FakeProcessRunner processes;
  LastSeen last_seen;
  IntegrationContext integrations{shell, credentials, http, ServiceHosts{}, last_seen, &shared};
  AsyncRuntime runtime{2};
  UpdateApp update{shell, launcher, http, latest, "https://feed.test/version.json"};
  CommandContext context{shell,    shared, chat,         latest,  credentials, autostart,
                         launcher, http,   integrations, runtime, processes,   update};
};

}  // namespace orvane::testing

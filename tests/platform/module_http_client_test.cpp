/*
 * Tests that ModuleHttpClientFactory finds the HTTP module in its search folders, loads it and
 * hands out clients that reach a local HTTPS server, using that server's certificate file. Each
 * test builds a factory from a folder list, this build's identity and an optional certificate
 * file, then asks it for clients with make_client. The clients are checked across several rounds,
 * from several threads at once, and against folders whose module is missing or belongs to another
 * build. A refusal must reach every client, and each refusal must carry the loader's reason.
 */
#include "platform/linux/module_http_client.h"

#include <filesystem>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "platform/curl/http_module.h"
#include "platform/linux/module_identity.h"
#include "support/loopback_server.h"
#include "support/temp_env.h"

namespace orvane::testing {
namespace {

const std::filesystem::path FIXTURES = MODULE_FIXTURES_DIR;

TEST(ModuleHttpClientFactory, LoadsTheModuleAtTheFirstClientAndSpeaksHttps) {
  LoopbackServer server(LoopbackServer::Mode::Https, [](const ReceivedRequest&) {
    return ServerReply{200, {}, "loaded"};
  });
  // The first folder lacks the module: the next one is tried.
  ModuleHttpClientFactory factory({"/nonexistent", HTTP_MODULE_DIR}, std::string(build_identity()),
                                  LoopbackServer::certificate_file());
  // The second round checks that a client asked for after the module is already loaded also
  // answers.
  for (int round = 0; round < 2; ++round) {
    auto client = factory.make_client({});
    ASSERT_TRUE(client) << client.error();
    // The request is method, URL, headers and body; only the status and body of the answer are
    // compared.
    const auto answer = (*client)->send({"GET", server.base_url() + "/", {}, ""});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "loaded");
  }
}

TEST(ModuleHttpClientFactory, ClientsAskedForWhileTheModuleLoadsWaitForIt) {
  LoopbackServer server(LoopbackServer::Mode::Https, [](const ReceivedRequest&) {
    return ServerReply{200, {}, "waited"};
  });
  ModuleHttpClientFactory factory({HTTP_MODULE_DIR}, std::string(build_identity()),
                                  LoopbackServer::certificate_file());
  // Loading starts before any client is asked for, so the four threads below ask while it may
  // still be running.
  factory.start_loading();
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < 4; ++i) {
    answers.push_back(std::async(std::launch::async, [&factory, &server] {
      auto client = factory.make_client({});
      // A failure is returned as the answer text, so it shows up in the comparison with "waited"
      // below.
      if (!client) return client.error();
      const auto answer = (*client)->send({"GET", server.base_url() + "/", {}, ""});
      return answer ? answer->body : answer.error();
    }));
  }
  // A second start while loading, or after it, must leave every waiting client its answer.
  factory.start_loading();
  for (auto& answer : answers) EXPECT_EQ(answer.get(), "waited");
}

TEST(ModuleHttpClientFactory, AMissingOrRefusedModuleFailsEveryClientWithTheRefusal) {
  TempDir dir;
  const std::filesystem::path another = FIXTURES / "another-build";
  const struct {
    std::filesystem::path folder;
    std::string text;
  } cases[] = {
      {dir.path(),
       "the HTTP client could not be loaded: no liborvane-http.so in " + dir.path().string()},
      {another, "the HTTP client could not be loaded: no usable liborvane-http.so in " +
                    another.string() + ": " + (another / HTTP_MODULE_FILE).string() +
                    " belongs to another build"},
  };
  for (const auto& refused : cases) {
    // No certificate file is given, because no request is ever sent.
    ModuleHttpClientFactory factory({refused.folder}, std::string(build_identity()), std::nullopt);
    factory.start_loading();
    // The refusal is given again to a later client, not only to the first.
    for (int round = 0; round < 2; ++round) {
      const auto client = factory.make_client({});
      ASSERT_FALSE(client);
      // Position 0 means the error starts with the expected text; more may follow it.
      EXPECT_EQ(client.error().find(refused.text), 0u) << client.error();
    }
  }
}

}  // namespace
}  // namespace orvane::testing

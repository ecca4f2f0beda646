#include "platform/linux/module_http_client.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/loopback_server.h"

namespace orvane::testing {
namespace {

TEST(ModuleHttpClientFactory, LoadsTheModuleAtTheFirstClientAndSpeaksHttps) {
  LoopbackServer server(LoopbackServer::Mode::Https, [](const ReceivedRequest&) {
    return ServerReply{200, {}, "loaded"};
  });
  // The first folder lacks the module: the next one is tried.
  ModuleHttpClientFactory factory({"/nonexistent", HTTP_MODULE_DIR},
                                  LoopbackServer::certificate_file());
  for (int round = 0; round < 2; ++round) {
    auto client = factory.make_client({});
    ASSERT_TRUE(client) << client.error();
    const auto answer = (*client)->send({"GET", server.base_url() + "/", {}, ""});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "loaded");
  }
}

TEST(ModuleHttpClientFactory, WithoutTheModuleEveryClientFailsWithAText) {
  const auto empty = std::filesystem::temp_directory_path();
  ModuleHttpClientFactory factory({empty}, std::nullopt);
  for (int round = 0; round < 2; ++round) {
    const auto client = factory.make_client({});
    ASSERT_FALSE(client);
    EXPECT_NE(client.error().find("liborvane-http.so"), std::string::npos) << client.error();
  }
}

}  // namespace
}  // namespace orvane::testing

/*
 * Checks url_host and open_web_chat over a FakeShell that records calls and holds named windows.
 * open_web_chat reads the webchat window's current address and navigates only when its host
 * differs from the provider's page; a failed address query counts as a different host, and the
 * title, visibility and focus are set on every call.
 */
#include "agents/web_chat.h"

#include <gtest/gtest.h>

#include "fakes/fake_shell.h"
#include "support/temp_env.h"

namespace orvane {
namespace {

// url_host lower-cases the host and drops userinfo, port, path, query and fragment, keeping an
// IPv6 host's brackets; no scheme, an empty host or a scheme with a space gives nothing.
TEST(WebChat, HostOfAnAddress) {
  struct Case {
    const char* address;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"https://claude.ai/new", "claude.ai"},
      {"https://Claude.AI:443/chat/1?x#y", "claude.ai"},
      {"https://user:pw@chatgpt.com/", "chatgpt.com"},
      {"https://github.com", "github.com"},
      {"https://github.com?q=1", "github.com"},
      {"http://[::1]:8080/x", "[::1]"},
      {"about:blank", std::nullopt},
      {"", std::nullopt},
      {"claude.ai/new", std::nullopt},
      {"https:///path", std::nullopt},
      {"ht tp://claude.ai/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(url_host(c.address), c.host) << c.address;
}

class WebChatWindow : public ::testing::Test {
 protected:
  // The window starts at about:blank, which has no host, so the first open always navigates.
  WebChatWindow() { shell.windows["webchat"].url = "about:blank"; }
  std::vector<std::string> navigations() {
    std::vector<std::string> found;
    for (const auto& call : shell.calls) {
      // 17 is the length of "webchat navigate ", so each entry is the address alone.
      if (call.starts_with("webchat navigate ")) found.push_back(call.substr(17));
    }
    return found;
  }
  testing::DataFolders folders;
  testing::FakeShell shell;
};

// Returning to the same host keeps the user's conversation page while the title is reset and the
// window shown again.
TEST_F(WebChatWindow, OpensThePageOnceAndKeepsTheUsersConversation) {
  ASSERT_TRUE(open_web_chat(shell, "claude").has_value());
  auto& window = shell.windows["webchat"];
  EXPECT_EQ(window.url, "https://claude.ai/new");
  EXPECT_EQ(window.title, "Claude — Orvane");
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);

  // The user opened a conversation: the same site stays where it is.
  window.url = "https://claude.ai/chat/1234";
  window.visible = false;
  window.title = "something else";
  ASSERT_TRUE(open_web_chat(shell, "claude").has_value());
  EXPECT_EQ(window.url, "https://claude.ai/chat/1234");
  EXPECT_EQ(window.title, "Claude — Orvane");
  EXPECT_TRUE(window.visible);

  // Each switch of provider is a new host, so with the first Claude page that makes three
  // navigations.
  ASSERT_TRUE(open_web_chat(shell, "chatgpt").has_value());
  EXPECT_EQ(window.title, "ChatGPT — Orvane");
  ASSERT_TRUE(open_web_chat(shell, "copilot").has_value());
  EXPECT_EQ(window.title, "Copilot — Orvane");
  EXPECT_EQ(navigations(),
            (std::vector<std::string>{"https://claude.ai/new", "https://chatgpt.com/",
                                      "https://github.com/copilot"}));

  // An address that cannot be read counts as another site.
  shell.failing_queries.insert("current_url");
  ASSERT_TRUE(open_web_chat(shell, "copilot").has_value());
  EXPECT_EQ(navigations().size(), 4u);
}

TEST_F(WebChatWindow, RefusesOtherProvidersAndAMissingWindow) {
  // Only the lower-case ids claude, chatgpt and copilot open on the web; the refused id appears in
  // the error as given, and nothing is navigated.
  EXPECT_EQ(open_web_chat(shell, "cursor").error(), "cursor은(는) 웹으로 열 수 없어요.");
  EXPECT_EQ(open_web_chat(shell, "search").error(), "search은(는) 웹으로 열 수 없어요.");
  EXPECT_EQ(open_web_chat(shell, "Claude").error(), "Claude은(는) 웹으로 열 수 없어요.");
  EXPECT_TRUE(navigations().empty());
  shell.windows.erase("webchat");
  // Without the webchat window the call fails with its own text.
  EXPECT_EQ(open_web_chat(shell, "claude").error(), "웹 창을 찾을 수 없어요.");
}

}  // namespace
}  // namespace orvane

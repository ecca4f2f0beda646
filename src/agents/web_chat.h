#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ports/shell.h"
#include "core/result.h"

namespace orvane {

// A provider's web chat: the page the web-chat window opens and its title.
struct WebChatPage {
  std::string_view provider;
  std::string_view address;
  std::string_view title;
};

// The page of "claude", "chatgpt" or "copilot" (exact); nothing for any other text.
std::optional<WebChatPage> web_chat_page(std::string_view provider);

// The host of an absolute address with an authority ("scheme://host..."),
// without user information and port, ASCII letters lower-cased; nothing for
// an address without a host ("about:blank") or one that cannot be read.
std::optional<std::string> url_host(std::string_view address);

// Shows the provider's web chat in the "webchat" window: navigates only when
// the window shows another site (an open conversation on the same site stays
// as the user left it), sets the title and shows the window. Fails with
// "{provider}은(는) 웹으로 열 수 없어요.", "웹 창을 찾을 수 없어요." or the
// shell's navigation error. Main thread.
Status open_web_chat(Shell& shell, std::string_view provider);

}  // namespace orvane

/*
 * Opens a provider's web chat in the shared web-chat window. A fixed table maps provider keys to
 * an address and a title, and url_host reduces an address to its lower-cased host, so that
 * open_web_chat navigates only when the window shows another site.
 */
#include "agents/web_chat.h"

#include <array>

#include "agents/agent_output.h"
#include "core/desktop/window_ops.h"
#include "core/identity/identity.h"
#include "core/text/ascii.h"

namespace orvane {
namespace {

constexpr std::array<WebChatPage, 3> PAGES = {{
    {"claude", "https://claude.ai/new", "Claude — Orvane"},
    {"chatgpt", "https://chatgpt.com/", "ChatGPT — Orvane"},
    {"copilot", "https://github.com/copilot", "Copilot — Orvane"},
}};

bool scheme_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

std::optional<WebChatPage> web_chat_page(std::string_view provider) {
  for (const WebChatPage& page : PAGES) {
    if (page.provider == provider) return page;
  }
  return std::nullopt;
}

std::optional<std::string> url_host(std::string_view address) {
  const std::size_t colon = address.find(':');
  // A colon at 0 means an empty scheme and no colon means no scheme, so neither address is read.
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  for (const char c : address.substr(0, colon)) {
    if (!scheme_character(c)) return std::nullopt;
  }
  if (address.substr(colon + 1, 2) != "//") return std::nullopt;
  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // A bracketed host keeps its brackets and is cut at "]", so the colons inside are not read as a
  // port.
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return std::nullopt;
  return ascii_lower(host);
}

Status open_web_chat(Shell& shell, std::string_view provider) {
  const auto page = web_chat_page(provider);
  if (!page) return fail(std::string(provider) + "은(는) 웹으로 열 수 없어요.");
  if (!shell.has_window(WEBCHAT_LABEL)) return fail("웹 창을 찾을 수 없어요.");

  // The same site stays where the user left it; anything else is replaced.
  const auto current = shell.current_url(WEBCHAT_LABEL);
  const auto shown = current ? url_host(*current) : std::nullopt;
  // An unreadable or missing current address gives none, which differs from the page's host, so
  // the page is loaded.
  if (shown != url_host(page->address)) {
    if (auto moved = shell.navigate(WEBCHAT_LABEL, page->address); !moved) return moved;
  }
  (void)shell.set_title(WEBCHAT_LABEL, page->title);
  show_window(shell, WEBCHAT_LABEL);
  return ok();
}

}  // namespace orvane

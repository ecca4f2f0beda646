/*
 * Chooses the origin that pages load from, builds page addresses on it and checks addresses
 * against it.
 */
#include "core/desktop/page_source.h"

#include "core/identity/identity.h"

namespace orvane {

PageSource page_source(bool dev_server_requested, bool release_build) {
  if (dev_server_requested && !release_build) return PageSource{DEV_SERVER_ORIGIN, false};
  return PageSource{APP_ORIGIN, true};
}

std::string page_url(const PageSource& source, std::string_view page) {
  std::string url = std::string(source.origin) + "/";
  // Strips one leading slash, so "/settings.html" and "settings.html" give the same address.
  url += page.starts_with('/') ? page.substr(1) : page;
  return url;
}

bool is_on_origin(std::string_view url, std::string_view origin) {
  return !origin.empty() && url.starts_with(origin) &&
         (url.size() == origin.size() || url[origin.size()] == '/');
}

}  // namespace orvane

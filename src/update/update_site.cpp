#include "update/update_site.h"

#include "core/desktop/links.h"

namespace orvane {

std::string update_feed_url() { return "https://" + std::string(SITE_HOST) + "/version.json"; }

std::string download_page_url() { return "https://" + std::string(SITE_HOST) + "/#download"; }

std::string download_url(std::string_view release_url) {
  if (release_url.starts_with("https://")) return std::string(release_url);
  return download_page_url();
}

}  // namespace orvane

#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The update feed on the program's web site: "https://{host}/version.json".
std::string update_feed_url();

// The site's download page: "https://{host}/#download".
std::string download_page_url();

// The address to open for a release: its url when that begins with exactly
// "https://" (lower case), else the site's download page.
std::string download_url(std::string_view release_url);

}  // namespace orvane

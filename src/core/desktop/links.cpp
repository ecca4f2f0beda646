/*
 * Opens web links through the Launcher port, letting through only http and https addresses that
 * come from page text.
 */
#include "core/desktop/links.h"

namespace orvane {

std::string donate_url() { return "https://" + std::string(SITE_HOST) + "/donate"; }

void shell_open(Launcher& launcher, std::string_view link) { launcher.open_link(link); }

void open_url(Launcher& launcher, std::string_view text) {
  if (text.starts_with("http://") || text.starts_with("https://")) shell_open(launcher, text);
}

void open_donate(Launcher& launcher) { shell_open(launcher, donate_url()); }

}  // namespace orvane

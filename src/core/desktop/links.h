#pragma once

#include <string>
#include <string_view>

#include "core/ports/launcher.h"

namespace orvane {

// The program's web site (a build setting): donation page, download page and
// update feed live there.
inline constexpr std::string_view SITE_HOST = ORVANE_SITE_HOST;

// "https://{host}/donate"
std::string donate_url();

// Hands the text to the system's default handler; does not look at it.
void shell_open(Launcher& launcher, std::string_view link);

// shell_open only for texts that begin with exactly "http://" or "https://".
void open_url(Launcher& launcher, std::string_view text);

void open_donate(Launcher& launcher);

}  // namespace orvane

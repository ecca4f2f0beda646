#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The Vite development server that serves the pages while they are worked on.
inline constexpr std::string_view DEV_SERVER_ORIGIN = "http://localhost:1420";

// Where the application's pages load from: the origin is the only one whose
// pages are given the shell's bridge.
struct PageSource {
  std::string_view origin;
  bool embedded = true;  // served by the shell from the embedded asset table
};

// The embedded pages, unless a development build asked for the development
// server; a release build always embeds them.
PageSource page_source(bool dev_server_requested, bool release_build);

// The address of one page ("index.html", "/settings.html") at the source.
std::string page_url(const PageSource& source, std::string_view page);

// Whether the address lies exactly on the origin (same scheme, host and port).
bool is_on_origin(std::string_view url, std::string_view origin);

}  // namespace orvane

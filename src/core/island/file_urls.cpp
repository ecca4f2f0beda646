/*
 * Turns dragged text into local file paths. uri_list_entries splits a text/uri-list into trimmed
 * lines that are not comments. local_path_from_file_url keeps only file URLs with no host or
 * "localhost" and percent-decodes their path. file_list_from_urls gathers the results and gives
 * none when no URL is local, and file_list_from_uri_list chains the two steps.
 */
#include "core/island/file_urls.h"

#include "core/text/ascii.h"

namespace orvane {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" that does not start two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the "%", so "%4" at the end of the text is copied as it is.
    // Example: "%41" gives 4 * 16 + 1 = 65.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> local_path_from_file_url(std::string_view url) {
  url = trim(url);
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || !ascii_iequal(url.substr(0, colon), "file")) {
    return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !ascii_iequal(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  std::string path = percent_decode(rest);
  // A NUL inside a path would cut it short at the next system call.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::vector<std::string> uri_list_entries(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // Trimming first drops the CR of a CRLF line and lets an indented "#" line count as a comment.
    if (!line.empty() && !line.starts_with('#')) entries.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return entries;
}

DropPaths file_list_from_urls(const std::vector<std::string>& urls) {
  std::vector<std::string> paths;
  for (const auto& url : urls) {
    if (auto path = local_path_from_file_url(url)) paths.push_back(std::move(*path));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

DropPaths file_list_from_uri_list(std::string_view text) {
  return file_list_from_urls(uri_list_entries(text));
}

}  // namespace orvane

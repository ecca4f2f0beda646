#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/island/drop_target.h"

namespace orvane {

// The local path of a file URL: scheme "file" (any case), no host or
// "localhost", query and fragment dropped, percent escapes decoded. None for
// any other URL, a remote host, or a path that decodes to a NUL byte.
std::optional<std::string> local_path_from_file_url(std::string_view url);

// The URLs of a text/uri-list: one per line (CRLF or LF), comment lines
// starting with "#" and blank lines skipped.
std::vector<std::string> uri_list_entries(std::string_view text);

// The local files of dragged URLs, in their order; none when not one of them
// is a local file, so that a drag of links or text is refused.
DropPaths file_list_from_urls(const std::vector<std::string>& urls);
DropPaths file_list_from_uri_list(std::string_view text);

}  // namespace orvane

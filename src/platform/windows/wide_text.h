#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// UTF-8 to UTF-16 and back through the system's converters. The strict form
// gives nothing for an unpaired surrogate.
std::wstring to_wide(std::string_view utf8);
std::optional<std::string> from_wide_strict(std::wstring_view utf16);

// The system's text for an error code, as UTF-8, without the trailing line break.
std::string system_error_text(unsigned long code);

}  // namespace orvane

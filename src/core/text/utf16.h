#pragma once

#include <string>
#include <string_view>

namespace orvane {

// UTF-16 to UTF-8 that never fails: surrogate pairs are joined and every
// unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16_lossy(std::u16string_view units);

}  // namespace orvane

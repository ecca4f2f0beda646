#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace orvane {

// Text between the core (UTF-8 in std::string) and Qt (UTF-16 in QString).
// An invalid UTF-8 sequence becomes U+FFFD on the way in; an unpaired
// surrogate becomes U+FFFD on the way out.
QString qstring(std::string_view text);
std::string utf8(const QString& text);

}  // namespace orvane

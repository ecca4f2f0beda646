/*
 * Converts text between UTF-8 byte strings and QString, passing explicit lengths both ways so
 * embedded NUL bytes survive the trip.
 */
#include "shell/qt_text.h"

#include <QByteArray>

namespace orvane {

QString qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace orvane

#pragma once
// GB18030: reads every GBK byte sequence unchanged and holds every Unicode character, so binary
// records that Windows wrote in GBK can keep any text the user types.
#include <QByteArray>
#include <QString>

namespace quor::os {

QByteArray toGb18030(const QString& text);
// Byte sequences that are not GB18030 become U+FFFD.
QString fromGb18030(const QByteArray& bytes);

// The bytes of the longest prefix of whole characters that fits in maxBytes; unitsKept (when given)
// receives that prefix's length in UTF-16 units.
QByteArray toGb18030Prefix(const QString& text, int maxBytes, qsizetype* unitsKept = nullptr);

} // namespace quor::os

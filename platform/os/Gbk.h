#pragma once
// The Chinese ANSI code page (GBK, CP936), used only inside byte-exact binary records.
#include <QByteArray>
#include <QString>

namespace quor::os {

// Characters GBK cannot hold become "?", as the Windows conversion did.
QByteArray toGbk(const QString& text);
// Byte sequences that are not GBK become U+FFFD.
QString fromGbk(const QByteArray& bytes);

} // namespace quor::os

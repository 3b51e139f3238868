#pragma once
// Text files of the programs: written as UTF-8; readers take CRLF (files from Windows) and LF alike,
// and read a file that is not valid UTF-8 as GB18030 (a file kept from an older installation).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor::os {

// UTF-8 text, or GB18030 when bytes are not valid UTF-8.
QString decodeText(const QByteArray& bytes);

// The text of a file (see decodeText) with CRLF turned into LF and a leading byte-order mark dropped;
// nullopt when the file cannot be read.
std::optional<QString> readTextFile(const QString& path);

// The lines of a file (see splitLines); nullopt when the file cannot be read.
std::optional<QStringList> readTextLines(const QString& path);

// Lines split at LF or CRLF; a final line break does not start another, empty, line.
QStringList splitLines(const QString& text);

// Writes text as UTF-8, replacing the file only once all of it is written. Throws quor::Error on failure.
void writeTextFile(const QString& path, const QString& text);

// Each line followed by LF.
void writeTextLines(const QString& path, const QStringList& lines);

} // namespace quor::os

#pragma once
// Text files of the programs: UTF-8; readers take CRLF (files from Windows) and LF alike.
#include <QString>
#include <QStringList>

#include <optional>

namespace quor::os {

// The text of a UTF-8 file with CRLF turned into LF and a leading byte-order mark dropped;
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

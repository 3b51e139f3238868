#pragma once
// Handing documents, folders and web pages to the desktop, and starting other programs.
// Nothing goes through a shell: a program gets its arguments as a list.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quor::os {

// The URL for a local path (absolute or relative to the current folder) or for a text that already is a
// URL with a scheme ("https://…", "mailto:…", "file:///…").
QUrl documentUrl(const QString& pathOrUrl);

// Opens a document, folder or web page with the user's preferred application; false when nothing took it.
bool openDocument(const QString& pathOrUrl);

// Starts program with args, detached from this process; false when it could not be started.
bool startProgram(const QString& program, const QStringList& args = {}, const QString& workingDir = {});

} // namespace quor::os

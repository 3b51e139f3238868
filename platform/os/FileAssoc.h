#pragma once
// Associates a file extension with a program for the user's desktop (XDG): a shared-mime-info package
// under <XDG data home>/mime/packages and a .desktop file under <XDG data home>/applications.
#include <QString>
#include <QStringList>

namespace quor::os {

struct FileType {
    QString extension;     // ".TDB" or "TDB"; matched in any case
    QString typeName;      // "TDBFile"; names the MIME type application/x-quor-<typename> and the files
    QString description;   // what the desktop calls such files
    QString iconPath;      // icon file, absolute path
    QString program;       // absolute path of the program that opens them
    QStringList arguments; // passed before the document's path
};

// The MIME type of t: "application/x-quor-" and the type name in lower case.
QString mimeTypeName(const FileType& t);
// The files registerFileType writes.
QString mimePackagePath(const FileType& t);
QString desktopFilePath(const FileType& t);

// Writes both files (only when their content differs from what is there) and then refreshes the desktop's
// MIME and application caches with update-mime-database and update-desktop-database when they are
// installed. Reports nothing: a file or tool that fails is skipped, the rest goes on.
void registerFileType(const FileType& t);

// Removes both files of type name t.typeName when they are there (a type an earlier version
// registered) and refreshes the caches; reports nothing.
void unregisterFileType(const FileType& t);

} // namespace quor::os

#pragma once
// What the storage under a path is: the start-up refuses to run from a CD.
#include <QByteArray>
#include <QString>

namespace quor::os {

// File system types of optical discs (ISO 9660, UDF), compared without regard to case.
bool isOpticalFileSystem(const QByteArray& fileSystemType);

// Whether path lies on an optical disc's file system; false when the path's storage cannot be found.
bool isOnOpticalMedia(const QString& path);

// Whether path lies on a file system mounted read-only; false when the path's storage cannot be found.
bool isOnReadOnlyFileSystem(const QString& path);

} // namespace quor::os

/*
 * Classifies the storage under a path by asking QStorageInfo for its file system type and mount
 * state.
 */
#include "platform/os/Media.h"

#include <QStorageInfo>

namespace quor::os {

bool isOpticalFileSystem(const QByteArray& fileSystemType)
{
    const QByteArray type = fileSystemType.toLower();
    return type == "iso9660" || type == "udf" || type == "cd9660";
}

bool isOnOpticalMedia(const QString& path)
{
    const QStorageInfo storage(path);
    // Validity comes first, so unknown storage counts as not optical.
    return storage.isValid() && isOpticalFileSystem(storage.fileSystemType());
}

bool isOnReadOnlyFileSystem(const QString& path)
{
    const QStorageInfo storage(path);
    return storage.isValid() && storage.isReadOnly();
}

} // namespace quor::os

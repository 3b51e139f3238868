/*
 * Makes a random GUID, upper-cased because QUuid writes lower-case digits.
 */
#include "platform/os/Guid.h"

#include <QUuid>

namespace quor::os {

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace quor::os

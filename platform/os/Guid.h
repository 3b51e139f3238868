#pragma once
#include <QString>

namespace quor::os {

// A new GUID as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, upper-case hexadecimal digits.
QString newGuid();

} // namespace quor::os

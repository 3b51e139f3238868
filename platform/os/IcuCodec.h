#pragma once
// The ICU converter behind the Chinese code-page pairs (GBK, GB18030).
#include <QString>

#include <unicode/ucnv.h>

namespace quor::os::detail {

// One converter per thread and code page, "?" as substitution: opening one per call would cost more than most
// conversions. Throws when ICU lacks the code page; label names it in the message.
UConverter* threadConverter(const char* icuName, const char* label);

[[noreturn]] void conversionFailed(const char* label, UErrorCode err);

} // namespace quor::os::detail

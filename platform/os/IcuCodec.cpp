/*
 * Keeps opened ICU converters for reuse, one set per thread, and turns ICU failures into Error.
 */
#include "platform/os/IcuCodec.h"

#include "platform/os/Error.h"

#include <map>
#include <string>

namespace quor::os::detail {

namespace {

// Owns one converter and closes it at thread end. A null conv records that opening failed.
struct Holder {
    UConverter* conv = nullptr;
    explicit Holder(const char* icuName)
    {
        UErrorCode err = U_ZERO_ERROR;
        conv = ucnv_open(icuName, &err);
        if (U_FAILURE(err)) {
            conv = nullptr;
            return;
        }
        ucnv_setSubstChars(conv, "?", 1, &err);
    }
    ~Holder()
    {
        if (conv)
            ucnv_close(conv);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
};

} // namespace

UConverter* threadConverter(const char* icuName, const char* label)
{
    // A converter carries conversion state, so threads must not share one. Callers borrow the
    // pointer and must not close it.
    thread_local std::map<std::string, Holder> holders;
    auto it = holders.find(icuName);
    // A failed open stays in the map too, so later calls on this thread throw without trying
    // again.
    if (it == holders.end())
        it = holders.try_emplace(icuName, icuName).first;
    if (!it->second.conv)
        throw Error(QStringLiteral("%1 编码转换不可用").arg(QString::fromLatin1(label)));
    return it->second.conv;
}

void conversionFailed(const char* label, UErrorCode err)
{
    throw Error(QStringLiteral("%1 编码转换失败：%2").arg(QString::fromLatin1(label), QString::fromLatin1(u_errorName(err))));
}

} // namespace quor::os::detail

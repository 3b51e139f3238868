/*
 * Converts between UTF-16 text and GBK bytes through the calling thread's cached ICU converter.
 * Both directions allocate for the worst case, convert in one call and cut the result to the
 * length ICU reports.
 */
#include "platform/os/Gbk.h"

#include "platform/os/IcuCodec.h"

#include <unicode/ucnv.h>

namespace quor::os {

namespace {

UConverter* converter()
{
    return detail::threadConverter("windows-936", "GBK");
}

[[noreturn]] void conversionFailed(UErrorCode err)
{
    detail::conversionFailed("GBK", err);
}

} // namespace

QByteArray toGbk(const QString& text)
{
    if (text.isEmpty())
        return {};
    UConverter* conv = converter();
    const auto* src = reinterpret_cast<const UChar*>(text.utf16());
    QByteArray out(text.size() * 2, Qt::Uninitialized); // GBK needs at most two bytes per UTF-16 unit
    UErrorCode err = U_ZERO_ERROR;
    // This call resets the converter itself, so nothing carries over from earlier text. Two
    // Chinese characters fill the 4-byte buffer exactly; the missing terminator is then only a
    // warning, which U_FAILURE does not count.
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), src, int32_t(text.size()), &err);
    if (U_FAILURE(err))
        conversionFailed(err);
    out.truncate(n);
    return out;
}

QString fromGbk(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    UConverter* conv = converter();
    QString out(bytes.size(), Qt::Uninitialized); // never more UTF-16 units than bytes
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.constData(), int32_t(bytes.size()), &err);
    if (U_FAILURE(err))
        conversionFailed(err);
    out.truncate(n);
    return out;
}

} // namespace quor::os

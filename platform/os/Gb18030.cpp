#include "platform/os/Gb18030.h"

#include "platform/os/IcuCodec.h"

#include <unicode/ucnv.h>

#include <vector>

namespace quor::os {

namespace {

UConverter* converter()
{
    return detail::threadConverter("gb18030", "GB18030");
}

[[noreturn]] void conversionFailed(UErrorCode err)
{
    detail::conversionFailed("GB18030", err);
}

// Encodes text; offsets (when given) receives, per output byte, the UTF-16 index it came from.
QByteArray encode(const QString& text, std::vector<int32_t>* offsets)
{
    if (text.isEmpty())
        return {};
    UConverter* conv = converter();
    ucnv_resetFromUnicode(conv);
    // At most four bytes per UTF-16 unit (a surrogate pair takes four bytes for two units).
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    if (offsets)
        offsets->assign(size_t(out.size()), -1);
    char* target = out.data();
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    UErrorCode err = U_ZERO_ERROR;
    ucnv_fromUnicode(conv, &target, out.data() + out.size(), &source, source + text.size(),
                     offsets ? offsets->data() : nullptr, true, &err);
    if (U_FAILURE(err))
        conversionFailed(err);
    out.truncate(target - out.data());
    if (offsets)
        offsets->resize(size_t(out.size()));
    return out;
}

} // namespace

QByteArray toGb18030(const QString& text) { return encode(text, nullptr); }

QString fromGb18030(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    UConverter* conv = converter();
    ucnv_resetToUnicode(conv);
    // One byte gives at most one UTF-16 unit, four bytes at most two.
    QString out(bytes.size(), Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.constData(), int32_t(bytes.size()), &err);
    if (U_FAILURE(err))
        conversionFailed(err);
    out.truncate(n);
    return out;
}

QByteArray toGb18030Prefix(const QString& text, int maxBytes, qsizetype* unitsKept)
{
    std::vector<int32_t> offsets;
    QByteArray bytes = encode(text, &offsets);
    qsizetype units = text.size();
    if (bytes.size() > maxBytes) {
        // Cut where a new character starts: the byte at the cut comes from a later source index
        // than the byte before it.
        qsizetype cut = maxBytes;
        while (cut > 0 && offsets[size_t(cut)] == offsets[size_t(cut - 1)])
            --cut;
        bytes.truncate(cut);
        units = cut < qsizetype(offsets.size()) ? offsets[size_t(cut)] : text.size();
    }
    if (unitsKept)
        *unitsKept = units;
    return bytes;
}

} // namespace quor::os

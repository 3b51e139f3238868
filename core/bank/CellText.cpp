/*
 * Picks a field's display text by type, Null first.
 */
#include "core/bank/CellText.h"

namespace quor {

QString CellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // 2.5 truncates to 2, differs and falls through; 3.0 gives 3.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

} // namespace quor

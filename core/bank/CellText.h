#pragma once
#include <QString>
#include <QVariant>

namespace quor {

// A field's value as a grid cell or a row of the lists shows it: empty for Null, a whole Double
// without its ".0", anything else as Qt writes it.
QString CellText(const QVariant& v);

} // namespace quor

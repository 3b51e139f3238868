/*
 * Splits a cell's text into points through db::textParts.
 */
#include "core/bank/KnowledgePoints.h"

#include "platform/db/TextParts.h"

namespace quor {

QStringList KnowledgePointParts(const QString& text)
{
    // Changing kPointSeparators changes this split.
    return db::textParts(text, kPointSeparators);
}

} // namespace quor

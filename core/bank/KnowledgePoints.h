#pragma once
// The knowledge points of a question's 知识点 cell. Points are joined with a full-width comma; cells
// written otherwise (by hand, by entry from Word) are still split at the usual punctuation, at "+"
// and at white space. The main window's editor and the automatic assembly's condition use this one
// rule (in SQL through the connection's has_part function).
#include <QString>
#include <QStringList>

namespace quor {

inline const QString kPointJoin = QStringLiteral("，");
// The separators besides white space, as has_part takes them.
inline const QString kPointSeparators = QStringLiteral("，,；;、+");

QStringList KnowledgePointParts(const QString& text);

} // namespace quor

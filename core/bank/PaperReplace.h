#pragma once
// The stored half of replacing a question of an assembled paper: the paper's 组卷 row of the old
// question takes the new question's number and attributes. Used by the paper centre's own
// replacements and by the main window's "加入试卷并替换题目".
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quor {

struct OpenBank;

// fields holds the new question's timu fields by position (TimuColumn) as a question grid shows
// them; the row takes 库编号, 题型, 教材版本, 章, 节, 知识点, 考试类型 and 难度 (missing ones read as empty).
// The first 组卷 row of paper whose 库编号 is oldId takes the leading number of fields[0] as its
// 库编号 and those attributes; its 大题号 and 小题号 stay. oldId 0 or below never matches (the header
// row keeps 库编号 0). When the paper has no such row, returns
// false with nothing changed (the caller shows kReplaceFailed). Database failures throw.
bool StoreReplacement(OpenBank& bank, const QString& paper, qint64 oldId, const QStringList& fields);
inline const QString kReplaceFailed = QStringLiteral("替换失败！");

} // namespace quor

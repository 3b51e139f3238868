#include "core/bank/PaperReplace.h"

#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Jet.h"

namespace quor {

bool StoreReplacement(OpenBank& bank, const QString& paper, qint64 oldId, const QStringList& fields)
{
    const auto field = [&](int f) { return fields.value(f); };
    // One statement: the row is found and changed together. A paper that holds the old question
    // twice gets only its first row replaced. The header row (库编号 0) is never a question row.
    const int changed = bank.DBCn.execute(
        QStringLiteral("update 组卷 set 库编号=?, 题型=?, 教材版本=?, 章=?, 节=?, 知识点=?, 考试类型=?, 难度=? "
                       "where 编号=(select 编号 from 组卷 where 试卷名=? and 库编号=? and 库编号>0 order by 编号 limit 1)"),
        {qint64(db::val(field(colId))), field(colType), field(colEdition), field(colChapter), field(colSection),
         field(colPoints), field(colExamType), field(colDifficulty), paper, oldId});
    return changed != 0;
}

} // namespace quor

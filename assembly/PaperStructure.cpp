/*
 * Deletes one question from a paper in 组卷 and renumbers the rest before committing, so no gap in
 * the numbering is ever stored.
 */
#include "assembly/PaperStructure.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"

namespace quor {

int RemovePaperQuestion(OpenBank& bank, const QString& paper, const PaperItem& item)
{
    const qint64 id = item.values[0].toLongLong();
    db::Transaction transaction(bank.DBCn);
    // A null or non-numeric 库编号 converts to 0 and selects the second statement, which finds the
    // row by its place in the paper.
    const int n = id > 0
        ? bank.DBCn.execute(QStringLiteral("delete from 组卷 where 试卷名=? and 库编号=? and 库编号>0"), {paper, id})
        : bank.DBCn.execute(QStringLiteral("delete from 组卷 where 试卷名=? and 大题号=? and 小题号=? "
                                           "and 库编号>0"),
                            {paper, item.bigNo, item.smallNo});
    ReSort(bank, paper);
    transaction.commit();
    return n;
}

QString QuestionNodeText(const PaperItem& item)
{
    const auto& v = item.values;
    return v[0].toString() + u'(' + v[6].toString() + QStringLiteral(", ") + v[11].toString() + u')' +
           v[7].toString();
}

} // namespace quor

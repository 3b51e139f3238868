#include "maintenance/QuestionRemoval.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"

namespace quor {

qint64 QuestionsInUse(OpenBank& bank, const db::Query& where)
{
    // The paper and slide rows are few next to the questions: their numbers are gathered once and
    // each question of the set is looked up among them.
    return bank.DBCn
        .scalar(QStringLiteral("select count(*) from timu where (") + where.sql
                    + QStringLiteral(") and 库编号 in (select 库编号 from 组卷 union select 库编号 from 投影片)"),
                where.values)
        .toLongLong();
}

QString InUseLine(qint64 used)
{
    if (used <= 0)
        return QString();
    return QStringLiteral("其中 %1 道题目已用于试卷或投影片。").arg(used);
}

} // namespace quor

/*
 * Reads and changes question rows through the bank's connection DBCn. UseRec and SaveEditCell edit
 * one row through a recordset, while deletions and the clearing of usage run as a single SQL
 * statement in a transaction. TestRepeat and SaveEditCell share bank.rsWork3 and close whatever it
 * held, so a caller must not still be reading from it.
 */
#include "core/bank/MdlTiMu.h"

#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/bank/Module1.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quor {


namespace {

const QString selectQuestion = QStringLiteral("select * from timu where 库编号=?");

} // namespace

void UseRec(OpenBank& bank, qint64 id)
{
    db::Recordset rs;
    rs.open(bank.DBCn, selectQuestion, {id});
    rs.setValue(colLastUse, db::nowText());
    const QVariant count = rs.value(colUseCount);
    const bool never = count.isNull() || count.toString().trimmed().isEmpty();
    // The count is read as text, so a stored 4 becomes 5 whether the field holds a number or text;
    // blanks alone count as never used.
    rs.setValue(colUseCount, never ? 1.0 : db::val(count.toString()) + 1);
    rs.update();
    rs.close();
}

bool TestRepeat(OpenBank& bank, qint64 id, const QString& kind, const QString& name)
{
    // Any kind other than "hd" (in either letter case) searches the papers; an unknown kind is not
    // refused.
    const QString sql = kind.toLower() == QLatin1String("hd")
                            ? QStringLiteral("select * from 投影片 where 库编号=? and 幻灯片名=?")
                            : QStringLiteral("select * from 组卷 where 库编号=? and 试卷名=?");
    CloseRS(bank.rsWork3);
    bank.rsWork3.open(bank.DBCn, sql, {id, name});
    const bool found = bank.rsWork3.recordCount() > 0;
    bank.rsWork3.close();
    return found;
}

bool SaveEditCell(OpenBank& bank, qint64 id, int col, const QString& text, const QString& table)
{
    CloseRS(bank.rsWork3);
    if (table.compare(QLatin1String("timu"), Qt::CaseInsensitive) == 0)
        bank.rsWork3.open(bank.DBCn, selectQuestion, {id});
    else
        bank.rsWork3.open(bank.DBCn,
                          QStringLiteral("select * from %1 where 库编号=?").arg(bank.DBCn.checkedTable(table)), {id});
    // Column 0 and columns from TimuColumnCount up are refused before the transaction begins, so
    // nothing is written for them.
    if (col < 1 || col >= TimuColumnCount)
        throw Error(QStringLiteral("列号不正确：") + QString::number(col));
    bool stored = true;
    db::Transaction transaction(bank.DBCn);
    if (IsStoredAsNumber(col)) {
        bank.rsWork3.setValue(col, db::val(text));
    } else if (IsStoredAsDate(col)) {
        const auto date = db::parseDateTime(text);
        if (date)
            bank.rsWork3.setValue(col, db::dateTimeText(*date));
        else
            stored = false;
    } else {
        // A null QString is stored as '' so that a cleared text cell does not turn into NULL.
        bank.rsWork3.setValue(col, text.isNull() ? QStringLiteral("") : text);
    }
    bank.rsWork3.update();
    bank.rsWork3.close();
    // The type keys follow the edited type inside the same transaction, so a failure here undoes
    // the cell as well.
    if (col == colType && table.compare(QLatin1String("timu"), Qt::CaseInsensitive) == 0)
        KeepTypeKeys(bank.DBCn, db::Query(QStringLiteral("库编号=?"), {id}));
    transaction.commit();
    return stored;
}

db::Query QuestionIdsCondition(const QList<qint64>& ids)
{
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    // Ids 3 and 7 are bound as the one text [3,7], which json_each turns back into rows; an empty
    // list gives [] and matches no question.
    return db::Query(QStringLiteral("库编号 in (select value from json_each(?))"),
                     {QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
}

int DeleteQuestionSet(OpenBank& bank, const db::Query& where)
{
    db::Transaction transaction(bank.DBCn);
    // The condition's text is joined on as it stands, so it must not be empty; its values are
    // bound.
    const int deleted = bank.DBCn.execute(QStringLiteral("delete from timu where ") + where.sql, where.values);
    transaction.commit();
    return deleted;
}

int DeleteQuestions(OpenBank& bank, const QList<qint64>& ids)
{
    return DeleteQuestionSet(bank, QuestionIdsCondition(ids));
}

void ClearUsage(OpenBank& bank)
{
    // Addressed by position, as the bank names these fields.
    const QStringList fields = bank.DBCn.columns(QStringLiteral("timu"));
    db::Transaction transaction(bank.DBCn);
    // Without a where clause this reaches every row. Column names cannot be bound as values, so
    // they are quoted into the text.
    bank.DBCn.execute(QStringLiteral("update timu set %1=NULL, %2=0")
                          .arg(db::Database::quoteIdentifier(fields.value(colLastUse)),
                               db::Database::quoteIdentifier(fields.value(colUseCount))));
    transaction.commit();
}

} // namespace quor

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

void UseRec(qint64 id)
{
    db::Recordset rs;
    rs.open(CurrentBank().DBCn, selectQuestion, {id});
    rs.setValue(colLastUse, db::nowText());
    const QVariant count = rs.value(colUseCount);
    const bool never = count.isNull() || count.toString().trimmed().isEmpty();
    rs.setValue(colUseCount, never ? 1.0 : db::val(count.toString()) + 1);
    rs.update();
    rs.close();
}

bool TestRepeat(qint64 id, const QString& kind, const QString& name)
{
    const QString sql = kind.toLower() == QLatin1String("hd")
                            ? QStringLiteral("select * from 投影片 where 库编号=? and 幻灯片名=?")
                            : QStringLiteral("select * from 组卷 where 库编号=? and 试卷名=?");
    CloseRS(CurrentBank().rsWork3);
    CurrentBank().rsWork3.open(CurrentBank().DBCn, sql, {id, name});
    const bool found = CurrentBank().rsWork3.recordCount() > 0;
    CurrentBank().rsWork3.close();
    return found;
}

bool SaveEditCell(qint64 id, int col, const QString& text, const QString& table)
{
    CloseRS(CurrentBank().rsWork3);
    if (table.compare(QLatin1String("timu"), Qt::CaseInsensitive) == 0)
        CurrentBank().rsWork3.open(CurrentBank().DBCn, selectQuestion, {id});
    else
        CurrentBank().rsWork3.open(CurrentBank().DBCn, QStringLiteral("select * from %1 where 库编号=?").arg(CurrentBank().DBCn.checkedTable(table)), {id});
    if (col < 1 || col >= TimuColumnCount)
        throw Error(QStringLiteral("列号不正确：") + QString::number(col));
    bool stored = true;
    db::Transaction transaction(CurrentBank().DBCn);
    if (IsStoredAsNumber(col)) {
        CurrentBank().rsWork3.setValue(col, db::val(text));
    } else if (IsStoredAsDate(col)) {
        const auto date = db::parseDateTime(text);
        if (date)
            CurrentBank().rsWork3.setValue(col, db::dateTimeText(*date));
        else
            stored = false;
    } else {
        CurrentBank().rsWork3.setValue(col, text.isNull() ? QStringLiteral("") : text);
    }
    CurrentBank().rsWork3.update();
    CurrentBank().rsWork3.close();
    if (col == colType && table.compare(QLatin1String("timu"), Qt::CaseInsensitive) == 0)
        KeepTypeKeys(CurrentBank().DBCn, db::Query(QStringLiteral("库编号=?"), {id}));
    transaction.commit();
    return stored;
}

int DeleteQuestions(const QList<qint64>& ids)
{
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    // One statement and one bound value however many questions go.
    db::Transaction transaction(CurrentBank().DBCn);
    const int deleted =
        CurrentBank().DBCn.execute(QStringLiteral("delete from timu where 库编号 in (select value from json_each(?))"),
                     {QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    transaction.commit();
    return deleted;
}

void ClearUsage()
{
    // Addressed by position, as the bank names these fields.
    const QStringList fields = CurrentBank().DBCn.columns(QStringLiteral("timu"));
    db::Transaction transaction(CurrentBank().DBCn);
    CurrentBank().DBCn.execute(QStringLiteral("update timu set %1=NULL, %2=0")
                     .arg(db::Database::quoteIdentifier(fields.value(colLastUse)),
                          db::Database::quoteIdentifier(fields.value(colUseCount))));
    transaction.commit();
}

} // namespace quor

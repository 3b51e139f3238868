/*
 * Keeps slide sets as plain rows of the one table 投影片, where a set is just the rows sharing a
 * 幻灯片名. CreateSlideSet writes a row that carries the set's texts and no 库编号, and SlideSetRows
 * takes only rows with a 库编号 above 0, joined to their questions in timu.
 */
#include "exchange/SlideSets.h"

#include "core/bank/CellText.h"
#include "platform/db/Database.h"

namespace quor::exchange {

namespace {
// SlideSetRows reads the columns of t.* by position, so this count and the column order of timu
// belong together.
constexpr int kTimuFields = 29;
}

QStringList SlideSetNames(db::Database& db)
{
    QStringList names;
    const QVariantList all = db.column(QStringLiteral("select distinct 幻灯片名 from 投影片 "
                                                      "where 幻灯片名 is not null and 幻灯片名<>'' "
                                                      "order by 幻灯片名 collate zh"));
    for (const QVariant& v : all)
        names << v.toString();
    return names;
}

bool SlideSetExists(db::Database& db, const QString& name)
{
    // trim() loses the column's collation, so NOCASE is named here.
    return !db.scalar(QStringLiteral("select 1 from 投影片 where trim(幻灯片名)=? collate nocase limit 1"),
                      {name.trimmed()})
                .isNull();
}

// Inserts without looking for an existing set, so ask SlideSetExists first.
void CreateSlideSet(db::Database& db, const QString& name, const QString& notes, const QString& author,
                    const QString& time)
{
    db.execute(QStringLiteral("insert into 投影片 (幻灯片名, 幻灯片说明, 命题人, 出卷时间) values (?, ?, ?, ?)"),
               {name.trimmed(), notes, author, time});
}

QList<SlideRow> SlideSetRows(db::Database& db, const QString& name)
{
    // One statement for the whole set: the question fields come with their rows.
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("select p.库编号, t.* from 投影片 p left join timu t on t.库编号=p.库编号 "
                               "where p.幻灯片名=? and p.库编号>0 order by p.编号"),
                {name});
    QList<SlideRow> out;
    out.reserve(rows.size());
    for (const QVariantList& r : rows) {
        SlideRow row;
        row.id = r.value(0).toLongLong();
        // The left join leaves all timu columns null when no question matches, so the first one
        // answers for the whole row.
        row.gone = r.value(1).isNull();
        if (!row.gone) {
            row.fields.reserve(kTimuFields);
            for (int j = 0; j < kTimuFields; ++j)
                row.fields << CellText(r.value(1 + j));
        }
        out << row;
    }
    return out;
}

void DeleteSlideSet(db::Database& db, const QString& name)
{
    // Compared untrimmed, unlike in SlideSetExists: pass a name as SlideSetNames returned it.
    db.execute(QStringLiteral("delete from 投影片 where 幻灯片名=?"), {name});
}

void DeleteAllSlideSets(db::Database& db)
{
    db.execute(QStringLiteral("delete from 投影片"));
}

} // namespace quor::exchange

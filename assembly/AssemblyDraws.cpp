/*
 * Turns the paper set-up form into either a finished draw or a set of empty slots. Both routes run
 * checkNewPaper first, then store the header through SaveShiJuan, and hand the result over in
 * OpenPaper. DirectAssembly draws question ids at random and fills ZJZJPaper; HandOverToAutomatic
 * draws nothing and fills ZDZJPaper with slots that carry their types. Refusals travel as message
 * texts, so an empty string means success.
 */
#include "assembly/AssemblyDraws.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"

#include <QDate>
#include <QStringList>

namespace quor {

namespace {

// "where 题型 in (?, ?)" with its values; no clause when no type is named.
QString typeClause(const QString& types, QVariantList& values)
{
    QStringList marks;
    // Empty parts are dropped, so "a++b" gives two marks. Marks and values grow together, because
    // the values bind by position.
    for (const QString& t : types.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        marks << QStringLiteral("?");
        values << t;
    }
    return marks.isEmpty() ? QString() : QStringLiteral(" where 题型 in (") + marks.join(u',') + u')';
}

QString shortage(const QString& numeral, int wanted, int available)
{
    return QStringLiteral("第") + numeral + QStringLiteral("大题需要 ") + QString::number(wanted) +
           QStringLiteral(" 题，题库中符合条件的题目只有 ") + QString::number(available) +
           QStringLiteral(" 道，请修改小题数！");
}

// The checks every start of a new paper makes first; empty when it may go on.
QString checkNewPaper(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined)
{
    // The order decides which message the user sees first when several things are wrong.
    if (!PaperNameUsable(bank, form.name))
        return MsgNameUnusable;
    // This must come before the count test, which reads openPaper after the rows are saved. The
    // text left in joined goes on to HeaderFromForm in both callers.
    SaveDaTixx(openPaper, form.rows, joined);
    if (openPaper.BigQuestionCount.toInt() == 0)
        return MsgNoBigQuestion;
    if (QString refusal = CheckSmallCounts(form.rows); !refusal.isEmpty())
        return refusal;
    if (!db::parseDateTime(form.time))
        return MsgBadDate;
    return {};
}

// Makes sure element 0 exists before handing out a reference to it. The reference lasts only until
// ZDZJPaper is replaced or grows.
PaperItem& automaticHeader(OpenPaper& openPaper)
{
    if (openPaper.ZDZJPaper.empty())
        openPaper.ZDZJPaper.push_back(DefaultPaperHeader());
    return openPaper.ZDZJPaper[0];
}

} // namespace

QList<qint64> MatchingQuestions(OpenBank& bank, const QString& types)
{
    QVariantList values;
    // typeClause fills values as it builds the text, so it must run before values is passed to the
    // query.
    const QString where = typeClause(types, values);
    QList<qint64> ids;
    for (const QVariant& v :
         bank.DBCn.column(QStringLiteral("select 库编号 from timu") + where + QStringLiteral(" order by 库编号"),
                          values))
        ids << v.toLongLong();
    return ids;
}

int AvailableCount(OpenBank& bank, const QString& types)
{
    QVariantList values;
    const QString where = typeClause(types, values);
    // Uses the same clause as MatchingQuestions, which keeps the count and the list in agreement.
    return bank.DBCn.scalar(QStringLiteral("select count(*) from timu") + where, values).toInt();
}

std::vector<int> DrawPositions(int n, int count, std::mt19937& engine)
{
    std::vector<int> p(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = i;
    count = std::clamp(count, 0, n);
    // Place j takes a random entry from j..n-1, so places already filled are not touched again.
    // With n=5 and count=2, the first pick is from 0..4 and the second from 1..4, and the two
    // positions differ.
    for (int j = 0; j < count; ++j) {
        std::uniform_int_distribution<int> pick(j, n - 1);
        std::swap(p[size_t(j)], p[size_t(pick(engine))]);
    }
    p.resize(size_t(count));
    return p;
}

QString CheckSmallCounts(const std::vector<SetupRow>& rows)
{
    for (const SetupRow& row : rows) {
        if (SmallCount(row.count) <= 0)
            return QStringLiteral("请设置第") + row.numeral + QStringLiteral("大题的  小题数目。");
    }
    return {};
}

QString DirectAssembly(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined)
{
    if (QString refusal = checkNewPaper(bank, openPaper, form, joined); !refusal.isEmpty())
        return refusal;
    const int n = int(form.rows.size());
    // Every big question's candidates first: a shortage stops the run before anything is written.
    std::vector<QList<qint64>> candidates;
    for (int i = 0; i < n; ++i) {
        const SetupRow& row = form.rows[size_t(i)];
        candidates.push_back(MatchingQuestions(bank, row.types));
        const int wanted = SmallCount(row.count);
        // Each big question is measured on its own: 10 wanted with 7 matching is refused here,
        // while nothing has been drawn or stored yet.
        if (wanted > candidates.back().size())
            return shortage(row.numeral, wanted, int(candidates.back().size()));
    }

    const QString name = form.name.trimmed();
    // A copy: clearing its fields below leaves the automatic paper's own header as it was, and
    // only the format carries over.
    PaperItem header = automaticHeader(openPaper);
    header.seqText.clear();
    header.note.clear();
    header.extraText.clear();
    header.smallNo = 0;
    header.values = {};
    header.name = name;
    Paper paper{header};
    for (int i = 1; i <= n; ++i) {
        const SetupRow& row = form.rows[size_t(i - 1)];
        const QList<qint64>& ids = candidates[size_t(i - 1)];
        const QString numeral = GetXuHao(i, header);
        // Positions are distinct within one big question only. Candidate lists are not reduced
        // between rows, so two rows with a common type can draw the same question.
        for (int pos : DrawPositions(int(ids.size()), SmallCount(row.count), RandomEngine())) {
            PaperItem item;
            item.bigNo = qint16(i);
            item.seqText = numeral;
            item.name = row.name;
            item.note = row.note;
            // values[0] carries the 库编号 that the update loop below reads back.
            item.values[0] = ids[pos];
            paper.push_back(std::move(item));
        }
    }
    // The header's bigNo holds the number of items: rows of 3 and 2 small questions give 6
    // elements and so 5.
    paper[0].bigNo = qint16(paper.size() - 1);

    const QString today = db::dateTimeText(QDate::currentDate());
    // Covers the header row and the use records together. The return on an existing paper leaves
    // before commit().
    db::Transaction transaction(bank.DBCn);
    if (!SaveShiJuan(bank, HeaderFromForm(openPaper, form, SJGSToCode(header), joined)))
        return MsgPaperExists;
    for (size_t k = 1; k < paper.size(); ++k) {
        const QVariant id = paper[k].values[0];
        // An empty use count counts as 0; a question drawn twice counts twice.
        bank.DBCn.execute(QStringLiteral("update timu set 最后引用=?, 引用次数=case when 引用次数 is null or "
                                         "trim(引用次数)='' then 1 else val(引用次数)+1 end where 库编号=?"),
                          {today, id});
        // values[7] takes the question text, read inside the same transaction as the use record.
        paper[k].values[7] = bank.DBCn.scalar(QStringLiteral("select 题目文本 from timu where 库编号=?"), {id});
    }
    transaction.commit();
    // openPaper is changed only after the commit, so an earlier refusal leaves its previous
    // ZJZJPaper and CurSJName in place.
    openPaper.ZJZJPaper = std::move(paper);
    openPaper.CurSJName = name;
    return {};
}

Paper HandOverSlots(const std::vector<SetupRow>& rows, const PaperItem& header, const QString& name)
{
    Paper paper{header};
    for (int i = 1; i <= int(rows.size()); ++i) {
        const SetupRow& row = rows[size_t(i - 1)];
        for (int j = 0; j < SmallCount(row.count); ++j) {
            PaperItem slot;
            slot.bigNo = qint16(i);
            // The numeral comes from the form row here, whereas DirectAssembly computes it with
            // GetXuHao.
            slot.seqText = row.numeral;
            slot.name = row.name;
            slot.note = row.note;
            // The slot keeps the row's "+"-joined types in place of a drawn question.
            slot.extraText = row.types;
            // The size before the push is the slot's own index, so numbering starts at 1 and runs
            // on across big questions: after a row of 3, the next row starts at 4.
            slot.smallNo = qint16(paper.size());
            paper.push_back(std::move(slot));
        }
    }
    paper[0].bigNo = qint16(paper.size() - 1);
    paper[0].name = name;
    return paper;
}

QString HandOverToAutomatic(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined)
{
    if (QString refusal = checkNewPaper(bank, openPaper, form, joined); !refusal.isEmpty())
        return refusal;
    const QString name = form.name.trimmed();
    const PaperItem& header = automaticHeader(openPaper);
    if (!SaveShiJuan(bank, HeaderFromForm(openPaper, form, SJGSToCode(header), joined)))
        return MsgPaperExists;
    // header refers into the paper being replaced. That works because HandOverSlots copies it into
    // a new Paper before the assignment takes place.
    openPaper.ZDZJPaper = HandOverSlots(form.rows, header, name);
    return {};
}

} // namespace quor

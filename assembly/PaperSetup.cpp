/*
 * Turns the set-up dialog's texts into the open paper's big-question records and a header row in
 * 组卷. StartManualAssembly runs the whole path: it checks the name, lets SaveDaTixx fill the
 * records and the joined text, builds the row with HeaderFromForm, stores it with SaveShiJuan and
 * reads the paper back. The functions share the OpenPaper, and SaveDaTixx must come before
 * HeaderFromForm, which takes the number of big questions from it.
 */
#include "assembly/PaperSetup.h"

#include "core/bank/OpenBank.h"
#include "core/windows/BankBoxes.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"

#include <algorithm>
#include <cmath>

namespace quor {

// The mode is compared with regard to case. The result points into openPaper and must not outlive
// it.
Paper* PaperOfMode(OpenPaper& openPaper, const QString& mode)
{
    if (mode == QLatin1String("ZDZJ"))
        return &openPaper.ZDZJPaper;
    if (mode == QLatin1String("SDZJ"))
        return &openPaper.SDZJPaper;
    if (mode == QLatin1String("SJZX"))
        return &openPaper.SJZXPaper;
    return nullptr;
}

PaperItem DefaultPaperHeader()
{
    PaperItem header;
    SJGSFromCode(QStringLiteral("12112"), header);
    return header;
}

int SmallCount(const QString& text)
{
    const double v = db::val(text);
    // Written as !(v > 0) so that a value that is not a number also gives 0. Thus -3 gives 0 and
    // 40000 gives 32767, the largest 16-bit count.
    if (!(v > 0) || v > 32767)
        return v > 32767 ? 32767 : 0;
    return int(std::floor(v));
}

QString HeaderSafe(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QChar(0xFF07));
    s.remove(QChar(3));
    return s;
}

void SaveDaTixx(OpenPaper& openPaper, const std::vector<SetupRow>& rows, QString& joined)
{
    const int n = int(rows.size());
    openPaper.BigQuestionCount = n;
    if (n == 0)
        return;
    // One element more than there are rows: index i is big question i, and element 0 stays blank.
    openPaper.BigQuestions.assign(size_t(n) + 1, BigQuestion{});
    QString names, notes;
    for (int i = 1; i <= n; ++i) {
        const SetupRow& row = rows[size_t(i - 1)];
        BigQuestion& bq = openPaper.BigQuestions[size_t(i)];
        bq.name = row.name;
        bq.note = row.note;
        bq.types = row.types;
        // The record keeps the old rounding (half to even); the counts that decide how many
        // questions a big question gets use SmallCount.
        const auto rounded = db::clng(db::val(row.count));
        // A count that cannot be converted becomes 0, and the clamp keeps the value within qint16.
        // A typed 3.5 is recorded as 4 here, while SmallCount gives 3.
        bq.count = qint16(rounded ? std::clamp(*rounded, -32768, 32767) : 0);
        // The mark stands before each entry, so an empty one keeps its place: names A and B with
        // notes x and nothing give 'A'B, character 3, then 'x'.
        names += QLatin1Char('\'') + HeaderSafe(row.name);
        notes += QLatin1Char('\'') + HeaderSafe(row.note);
    }
    joined = names + QChar(3) + notes;
}

bool SaveShiJuan(OpenBank& bank, const PaperHeaderRow& h)
{
    const auto time = db::parseDateTime(h.time);
    if (!time)
        throw Error(MsgBadDate);
    // The name check and the insert share one transaction. The early return leaves it uncommitted,
    // with nothing written.
    db::Transaction transaction(bank.DBCn);
    if (!bank.DBCn.scalar(QStringLiteral("select 1 from 组卷 where 试卷名=? limit 1"), {h.name}).isNull())
        return false;
    const bool noType = h.paperType.isEmpty() || h.paperType == PaperTypePrompt;
    // 库编号 0 marks the row as the paper's header; question rows carry a number above 0.
    bank.DBCn.execute(QStringLiteral(
                          "insert into 组卷 (试卷名, 试卷说明, 命题人, 试卷类型, 出卷时间, 试卷格式, 大题号, "
                          "大题名和大题说明, 库编号) values (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                      {h.name, h.note, h.author, noType ? QVariant() : QVariant(h.paperType), db::dateTimeText(*time),
                       h.formatCode, h.bigCount, h.joined});
    transaction.commit();
    return true;
}

bool PaperNameUsable(OpenBank& bank, const QString& typed)
{
    // Trimmed as in HeaderFromForm, so the name checked is the name stored.
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return false;
    return bank.DBCn.scalar(QStringLiteral("select 1 from 组卷 where 试卷名=? limit 1"), {name}).isNull();
}

QStringList StoredPaperNames(OpenBank& bank)
{
    QStringList names;
    for (const QVariant& v : bank.DBCn.column(QStringLiteral("select distinct 试卷名 from 组卷 "
                                                             "where 试卷名 is not null and 试卷名<>'' "
                                                             "order by 试卷名 collate zh")))
        names << v.toString();
    return names;
}

PaperHeaderRow HeaderFromForm(const OpenPaper& openPaper, const SetupForm& form, const QString& formatCode,
                              const QString& joined)
{
    PaperHeaderRow h;
    h.name = form.name.trimmed();
    h.note = form.note;
    h.author = form.author;
    h.paperType = form.paperType;
    h.time = form.time;
    h.formatCode = formatCode;
    h.bigCount = openPaper.BigQuestionCount.toInt();
    h.joined = joined;
    return h;
}

QString StartManualAssembly(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined)
{
    QString name;
    if (form.newPaper) {
        if (!PaperNameUsable(bank, form.name))
            return MsgNameUnusable;
        // Runs before the remaining checks, so a refusal for a bad date or no big question has
        // already changed the records in openPaper.
        SaveDaTixx(openPaper, form.rows, joined);
        if (openPaper.BigQuestionCount.toInt() == 0)
            return MsgNoBigQuestion;
        if (!db::parseDateTime(form.time))
            return MsgBadDate;
        name = form.name.trimmed();
        // A header already present keeps its format and only gets the new name; the default format
        // serves an empty paper.
        if (openPaper.SDZJPaper.empty())
            openPaper.SDZJPaper.push_back(DefaultPaperHeader());
        openPaper.SDZJPaper[0].name = name;
        // SaveShiJuan looks for the name again inside its transaction, so a paper stored since the
        // first check is still refused.
        if (!SaveShiJuan(bank, HeaderFromForm(openPaper, form, SJGSToCode(openPaper.SDZJPaper[0]), joined)))
            return MsgPaperExists;
    } else {
        // A stored paper takes nothing from the form's rows, and joined stays as the caller passed
        // it.
        name = form.storedPaper;
        if (name.isEmpty())
            return MsgNoStoredPaper;
    }
    openPaper.CurSJName = name;
    DuQuShiJuanInBox(bank, openPaper, openPaper.CurSJName);
    openPaper.CurBigQuestion = 1;
    return {};
}

} // namespace quor

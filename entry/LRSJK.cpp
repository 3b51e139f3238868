/*
 * Stores listed papers one at a time: Word supplies the texts, the files supply the bytes, and a
 * row of sjk and its documents are written under one RowDocsWrite. The storing functions throw on
 * failure; LRSJK turns the outcome into a text that is empty on success, and ImportPaperRows
 * collects these and goes on with the next paper. A grid row receives its number and texts only
 * after the commit.
 */
#include "entry/LRSJK.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "core/bank/RowDocs.h"
#include "entry/FormLuRuShiJuanGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/office/WordDoc.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ProgressWindow.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace quor::entry {

namespace {

// Fields of sjk that a listed row never fills: numbers and usage counts.
bool isSkippedField(int i)
{
    return i == 4 || i == 5 || i == 17 || i == 18;
}

qint32 todayStamp()
{
    // Counted from midnight and floored, so papers stored on the same day get the same whole
    // number.
    return qint32(std::floor(db::dateSerial(QDateTime(QDate::currentDate(), QTime(0, 0)))));
}

} // namespace

StoredPaper StorePaperRow(OpenBank& bank, ui::FlexGrid& grid, int row, office::WordDoc& work)
{
    const QString paperPath = grid.textMatrix(row, colPaperFile);
    if (!QFileInfo::exists(paperPath))
        throw Error(kPaperMissing + QStringLiteral("\n\n") + paperPath);
    StoredPaper out;
    // Everything is read first: nothing is written while a file may still be refused.
    work.insertFile(paperPath);
    // Must be read before the answer goes into the same work document.
    out.text = work.text();
    const QByteArray paper = ReadWholeFile(paperPath);
    std::optional<QByteArray> answer;
    const QString answerPath = grid.textMatrix(row, colAnswerFile);
    // An answer file that has vanished since the listing counts as no answer, and the paper is
    // still stored. The optional keeps that apart from an answer file of zero bytes.
    if (!answerPath.isEmpty() && QFileInfo::exists(answerPath)) {
        work.insertFile(answerPath);
        out.answerText = work.text();
        out.hasAnswer = true;
        answer = ReadWholeFile(answerPath);
    }
    StorePaperRowDocs(bank, grid, row, out, paper, answer);
    return out;
}

void StorePaperRowDocs(OpenBank& bank, ui::FlexGrid& grid, int row, StoredPaper& out, const QByteArray& paper,
                       const std::optional<QByteArray>& answer)
{
    RowDocsWrite write(bank, NewRows::Added);
    db::Recordset rs;
    // The recordset serves only to add a row, so the query need not load the papers already
    // stored.
    rs.open(bank.DBCn, QStringLiteral("select * from sjk where 库编号=0"));
    rs.addNew();
    // The number is taken from the new row before update, because StoreItemDocs files the
    // documents under it.
    out.id = rs.value(0).toLongLong();
    for (int i = 1; i <= 21; ++i) {
        if (isSkippedField(i))
            continue;
        QString value = grid.textMatrix(row, i);
        if (i == 7)
            value = out.text;
        else if (i == 8)
            value = out.answerText;
        // An empty cell leaves its field as addNew made it.
        if (!value.isEmpty())
            rs.setValue(i, value);
    }
    rs.setValue(22, db::nowText());
    rs.update();
    rs.close();
    StoreItemDocs(bank, StoreKind::Sjk, out.id, paper, answer, todayStamp());
    write.commit();

    grid.setTextMatrix(row, 0, QString::number(out.id));
    grid.setTextMatrix(row, 7, out.text);
    if (out.hasAnswer)
        grid.setTextMatrix(row, 8, out.answerText);
}

QString LRSJK(OpenBank& bank, ui::FlexGrid& grid, int row, office::WordDoc& work)
{
    const QString paperPath = grid.textMatrix(row, colPaperFile);
    if (!QFileInfo::exists(paperPath)) {
        ui::MsgBox(kPaperMissing + QStringLiteral("\n\n") + paperPath);
        return kPaperMissing + QLatin1Char(' ') + paperPath;
    }
    QString failure;
    bool stored = false;
    ui::ErrorScope::run(kLRSJKProc, [&] {
        try {
            StorePaperRow(bank, grid, row, work);
            stored = true;
        } catch (const std::exception& e) {
            // The text is kept for the caller, then the exception is thrown on so that the error
            // scope can report it.
            failure = ui::ErrorScope::describe(e);
            throw;
        }
    });
    if (stored)
        return {};
    // An exception not derived from std::exception leaves failure empty, which the caller would
    // take for success.
    return failure.isEmpty() ? QStringLiteral("未录入") : failure;
}

PaperRun ImportPaperRows(OpenBank& bank, ui::FlexGrid& grid, const QList<int>& rows, office::WordDoc& work,
                         ui::ProgressWindow* progress)
{
    PaperRun run;
    run.total = int(rows.size());
    int done = 0;
    for (int row : rows) {
        ++done;
        // The paper is counted before it is stored, so three papers show 33, 66 and 100 percent.
        // An empty list never reaches the division.
        if (progress)
            progress->setProgress(done * 100 / run.total,
                                  QStringLiteral("完成：%1/%2").arg(done).arg(run.total));
        const QString failure = LRSJK(bank, grid, row, work);
        if (failure.isEmpty())
            ++run.stored;
        else
            run.failures << QStringLiteral("第%1行 %2：%3")
                                .arg(row)
                                .arg(grid.textMatrix(row, 19), QString(failure).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return run;
}

QString PaperRunMessage(const PaperRun& run)
{
    QString text = QStringLiteral("完成录入试卷！ 共录入试卷  %1  份。").arg(run.stored);
    // ImportPaperRows has replaced the line breaks inside each failure, so every failed paper
    // takes one line here.
    if (!run.failures.isEmpty())
        text += QStringLiteral("\n\n下列试卷未能录入：\n") + run.failures.join(QLatin1Char('\n'));
    return text;
}

} // namespace quor::entry

// The chapter tab's workbook buttons: 批量修改, 批量添加 and 导出章节.
#include "maintenance/FormZJWH.h"

#include "maintenance/ChapterWorkbooks.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QFileInfo>

namespace quor {

using ui::Answer;
using ui::Buttons;
using ui::ErrorScope;
using ui::Icon;

namespace {
const QString kFilter = QStringLiteral("Excel文件|*.xls;*.xlsx");

// The chosen workbook, or empty when the dialog was cancelled or the file is missing (then said so).
QString chosenWorkbook(const std::function<QString(const QString&, int)>& dialog, QString& kept)
{
    // Mode 2 asks for a file to open. The answer is stored in kept before the empty test, so after
    // a cancel XlsPath is empty and no longer names the workbook of an earlier command.
    const QString path = dialog(kFilter, 2);
    kept = path;
    if (path.isEmpty())
        return QString();
    if (!QFileInfo(path).isFile()) {
        ui::MsgBox(QStringLiteral("文件不存在：") + path);
        return QString();
    }
    return path;
}

// The rows refused for an empty new edition, the first ten with their old places.
QString refusedRowsText(const QList<QStringList>& rows, const QList<int>& refused)
{
    constexpr int kListed = 10;
    QStringList lines{QStringLiteral("以下各行的新教材版本（D 列）为空，批量修改 章节 未执行：")};
    // The refused numbers count from 1 while rows counts from 0, so refused row 3 is rows.at(2).
    // With 12 refused rows, ten are listed and the last line gives the total of 12.
    for (int i = 0; i < refused.size() && i < kListed; ++i)
        lines << QStringLiteral("第 %1 行：%2").arg(refused[i]).arg(rows.at(refused[i] - 1).mid(0, 3).join(u'\\'));
    if (refused.size() > kListed)
        lines << QStringLiteral("……共 %1 行").arg(refused.size());
    return lines.join(u'\n');
}

// A sheet whose cell A1 is empty: nothing was read, nothing changed.
QString noChaptersText(const QString& sheet)
{
    return QStringLiteral("工作表“%1”中没有章节（A1 单元格为空），未作任何修改。").arg(sheet);
}
} // namespace

// Runs in stages: read the sheet, plan against the bank, refuse or ask, then write. An early
// return leaves done false, so the closing message appears only after the write step succeeded.
void FormZJWH::Command5_Click()
{
    const QString path = chosenWorkbook(FileDialog, XlsPath);
    if (path.isEmpty())
        return;
    bool done = false;
    BatchChangePlan plan;
    ErrorScope::run(QStringLiteral("Private Sub Command5_Click") + kUnit, [&](ErrorScope& s) {
        QList<QStringList> rows;
        QString sheet;
        if (!s.step([&] {
                // The teacher goes on working in the workbook: it stays open in its own frame.
                XlBook = office::SheetDoc::open(path, true);
                sheet = XlBook.sheetNames().value(0);
                rows = ReadChapterRows(XlBook, 6);
            }))
            return;
        // An empty sheet is no error to the scope, so it is told apart here, with the name of the
        // sheet that was read.
        if (rows.isEmpty()) {
            ui::MsgBox(noChaptersText(sheet));
            return;
        }
        if (!s.step([&] { plan = PlanBatchChange(m_bank, rows); }))
            return;
        // One refused row stops the whole batch; the other rows are not written either.
        if (!plan.refused.isEmpty()) {
            ui::MsgBox(refusedRowsText(rows, plan.refused), Buttons::Ok, Icon::Warning);
            return;
        }
        // The counts come from the plan, made before any write, so the user agrees to figures that
        // are already known.
        if (ui::MsgBox(QStringLiteral("将修改 %1 个章节、%2 道题目，是否继续？").arg(plan.chapters).arg(plan.questions),
                       Buttons::YesNo, Icon::Question)
            != Answer::Yes)
            return;
        done = s.step([&] { BatchChangeChapters(m_bank, rows); });
    });
    if (done)
        ui::MsgBox(QStringLiteral("批量修改 章节  完成！共修改 %1 个章节、%2 道题目。").arg(plan.chapters).arg(plan.questions));
}

// Unlike the batch change, this reads three columns from a workbook opened with false as its
// second argument, and closes it before anything is added to the bank.
void FormZJWH::Command6_Click()
{
    const QString path = chosenWorkbook(FileDialog, XlsPath);
    if (path.isEmpty())
        return;
    bool done = false;
    QList<QStringList> rows;
    ErrorScope::run(QStringLiteral("Private Sub Command6_Click") + kUnit, [&](ErrorScope& s) {
        QString sheet;
        if (!s.step([&] {
                office::SheetDoc book = office::SheetDoc::open(path, false);
                // A failed read must not leave the workbook open: it is closed here and the error
                // is passed on to the step, which then ends the command.
                try {
                    const QStringList names = book.sheetNames();
                    // The sheet index counts from 1, as ReadChapterRows takes it; the name list
                    // counts from 0. Index 2 therefore takes names[1] for the message.
                    const int index = ChapterAddSheet(names);
                    sheet = names.value(index - 1);
                    rows = ReadChapterRows(book, 3, index);
                } catch (...) {
                    book.close();
                    throw;
                }
                book.close();
            }))
            return;
        if (rows.isEmpty()) {
            ui::MsgBox(noChaptersText(sheet));
            return;
        }
        done = s.step([&] { BatchAddChapters(m_bank, rows); });
    });
    if (done)
        ui::MsgBox(QStringLiteral("批量添加 章节  完成！共添加 %1 个章节。").arg(rows.size()));
}

void FormZJWH::Command7_Click()
{
    const QString chosen = FileDialog(kFilter, 1);
    XlsPath = chosen;
    if (chosen.isEmpty())
        return;
    // The path may differ from the one chosen, so the overwrite question below tests the derived
    // path, which is the one written.
    const QString path = ChapterExportPath(chosen);
    XlsPath = path;
    if (QFileInfo::exists(path)
        && ui::MsgBox(QStringLiteral("文件已存在，是否覆盖？"), Buttons::OkCancel, Icon::None, QStringLiteral("覆盖提示"))
               != Answer::Ok)
        return;
    bool done = false;
    // The rows are read from the bank inside the step, so a failing read is handled like a failing
    // write and done stays false.
    ErrorScope::run(QStringLiteral("Private Sub Command7_Click") + kUnit,
                    [&](ErrorScope& s) { done = s.step([&] { ExportChapters(path, ChapterExportRows(m_bank)); }); });
    if (done)
        ui::MsgBox(QStringLiteral("导出章节 完成！"));
}

} // namespace quor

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
} // namespace

void FormZJWH::Command5_Click()
{
    const QString path = chosenWorkbook(FileDialog, XlsPath);
    if (path.isEmpty())
        return;
    bool done = false;
    ErrorScope::run(QStringLiteral("Private Sub Command5_Click") + kUnit, [&](ErrorScope& s) {
        QList<QStringList> rows;
        if (!s.step([&] {
                // The teacher goes on working in the workbook: it stays open in its own frame.
                XlBook = office::SheetDoc::open(path, true);
                rows = ReadChapterRows(XlBook, 6);
            }))
            return;
        done = s.step([&] { BatchChangeChapters(rows); });
    });
    if (done)
        ui::MsgBox(QStringLiteral("批量修改 章节  完成！"));
}

void FormZJWH::Command6_Click()
{
    const QString path = chosenWorkbook(FileDialog, XlsPath);
    if (path.isEmpty())
        return;
    bool done = false;
    ErrorScope::run(QStringLiteral("Private Sub Command6_Click") + kUnit, [&](ErrorScope& s) {
        QList<QStringList> rows;
        if (!s.step([&] {
                office::SheetDoc book = office::SheetDoc::open(path, false);
                try {
                    rows = ReadChapterRows(book, 3);
                } catch (...) {
                    book.close();
                    throw;
                }
                book.close();
            }))
            return;
        done = s.step([&] { BatchAddChapters(rows); });
    });
    if (done)
        ui::MsgBox(QStringLiteral("批量添加 章节  完成！"));
}

void FormZJWH::Command7_Click()
{
    const QString chosen = FileDialog(kFilter, 1);
    XlsPath = chosen;
    if (chosen.isEmpty())
        return;
    const QString path = ChapterExportPath(chosen);
    XlsPath = path;
    if (QFileInfo::exists(path)
        && ui::MsgBox(QStringLiteral("文件已存在，是否覆盖？"), Buttons::OkCancel, Icon::None, QStringLiteral("覆盖提示"))
               != Answer::Ok)
        return;
    bool done = false;
    ErrorScope::run(QStringLiteral("Private Sub Command7_Click") + kUnit, [&](ErrorScope& s) {
        done = s.step([&] { ExportChapters(path, ChapterExportRows()); });
    });
    if (done)
        ui::MsgBox(QStringLiteral("导出章节 完成！"));
}

} // namespace quor

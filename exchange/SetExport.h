#pragma once
// A Word slide set written as a projection document (".QVTY") for quorshow: the grid's rows in the
// order shown, each with its question's documents from the bank's content store. The document is
// made through the projection store under a temporary name beside the target and renamed over it
// only when complete, so a failure leaves an existing file as it was.
#include "core/bank/MdlMakePaper.h"
#include "core/bank/OpenBank.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quor::ui {
class FlexGrid;
}

namespace quor::exchange {

inline const QString kSetFilter = QStringLiteral("quorshow文件|*.QVTY");
inline const QString kSetReplace = QStringLiteral("文件已存在，是否替换原有文件？");
inline const QString kSetReplaceTitle = QStringLiteral("错误");
inline const QString kSetNotFetched = QStringLiteral("下列题目的文档未能写入投影：");
inline const QString kSetExportProc = QStringLiteral("Private Sub Command3_Click/FormWPT");

// What one grid row gives the document; id 0 marks a question gone from the bank (left out).
struct SetRow {
    qint64 id = 0;
    QString tmwb; // column 8, question text
    QString dawb; // column 9, answer text
    QString z;    // column 3, chapter
    QString j;    // column 4, section
    QString zsd;  // column 10, knowledge point
};

// Grid rows 1 to rows - 1 as shown; a row's id is its row data (0 or none: the question is gone).
QList<SetRow> SetRowsFromGrid(const ui::FlexGrid& grid);

// Writes the document to path from the template: one question per row with an id, numbered 1..n
// in the order given, with the fetched documents and the texts, km = bankName; the settings row
// gets a new guid and "QVTY" and no settings image. Returns one line per row whose documents could
// not be fetched (its texts are still written). Any other failure throws quor::Error; path then keeps
// what it held and no temporary file stays.
QStringList WriteSetDocument(const QString& path, const QString& templateFile, const QList<SetRow>& rows,
                             const QString& bankName, const DocFetcher& fetch);

// The button "生成投影": asks for the file (a cancel writes nothing), asks once before an existing file
// is replaced, refuses a missing template, writes under the error box kSetExportProc and names the
// rows whose documents could not be fetched. Returns the path written, empty when nothing was.
QString ExportSetCommand(OpenBank& bank, const QList<SetRow>& rows, const DocFetcher& fetch = {});

} // namespace quor::exchange

#pragma once
// The electronic paper (".QVSJ"): the questions the paper centre's grid lists, in the order shown,
// written into a copy of the projection-document template for the separate program quorpaper.
// The file is built whole under a temporary name beside the target and renamed over it only when
// complete, so a failure leaves an existing file as it was.
#include "core/bank/MdlMakePaper.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace quor::ui {
class FlexGrid;
}

namespace quor {
struct OpenBank;
}

namespace quor::papers {

inline const QString kQvsjFilter = QStringLiteral("Quorvat电子试卷|*.QVSJ");
inline const QString kQvsjExt = QStringLiteral(".QVSJ");
inline const QString kQvsjMarker = QStringLiteral("QVSJ");
inline const QString kQvsjTemplate = QStringLiteral("MYQV.dll");
inline const QString kQvsjReplace = QStringLiteral("文件已存在，是否替换原有文件？");
inline const QString kQvsjReplaceTitle = QStringLiteral("错误");
inline const QString kQvsjOpenNow = QStringLiteral("是否现在打开编辑电子试卷？");
inline const QString kQvsjOpenNowTitle = QStringLiteral("提示");
inline const QString kQvsjNotFetched = QStringLiteral("下列题目的文档未能写入电子试卷：");
inline const QString kQuorpaperMissing =
    QStringLiteral("没有找到程序 [quorpaper] ，您需要找到程序 [quorpaper]，手动启动再编辑试卷.");
inline const QString kElectronicPaperProc = QStringLiteral("Private Sub Command6_Click/FormSJZX");

// What one grid row gives the file.
struct EPaperRow {
    qint64 id = 0; // the numeric value of column 5; 0 for a question gone from the bank ("已删除")
    QString tmwb;  // column 12, question text
    QString dawb;  // column 13, answer text
    QString z;     // column 7, chapter
    QString j;     // column 8, section
    QString zsd;   // column 14, knowledge point
};

// The row of a paper-centre grid's cells (34 columns; missing cells read as empty).
EPaperRow EPaperRowFromCells(const QStringList& cells);
// Grid rows 1 to rows - 1 in the order shown.
std::vector<EPaperRow> EPaperRowsFromGrid(const ui::FlexGrid& grid);

// Writes the electronic paper to path from the template templateFile: one tm row per row (xh its
// position 1..N, the fetched documents in tmbin/dabin, the texts, km = bankName) and the SetBin row
// (a new guid, exet "QVSJ"). A row without a question (id 0) gets no documents. Each question is
// fetched through its own record, so no row ever receives another row's documents. Returns one
// line per row whose documents could not be fetched (their texts are still written). Any other
// failure throws quor::Error naming what failed and path, with the engine's text as the detail;
// path then keeps what it held and no temporary file stays. The file gets the usual permissions
// of a new file (the umask's). The documents are fetched into memory; a fetcher that writes
// temporary files instead (GetDoc's) is read from those.
QStringList WriteElectronicPaper(const QString& path, const QString& templateFile, const std::vector<EPaperRow>& rows,
                                 const QString& bankName, const DocFetcher& fetch);

// quorpaper beside the running program (programDir/quorpaper/quorpaper), else on PATH; empty when
// neither is there.
QString FindQuorpaper(const QString& programDir);

// Starts a program with its argument list; false when it could not be started.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& args)>;

struct ElectronicPaperEnv {
    ProgramStarter start;  // empty: os::startProgram
    QString programDir;    // empty: the running program's folder
    DocFetcher fetch;      // empty: FetchBytesQuietly on the bank
};

// The button "电子试卷": asks for the file (a cancel writes nothing; ".QVSJ" is added when the name
// lacks it), asks once before an existing file is replaced, builds the file under the error box
// kElectronicPaperProc, names the rows whose documents could not be fetched, then offers to open
// the file in quorpaper. Returns the path written, or empty when nothing was written.
QString ElectronicPaperCommand(OpenBank& bank, const std::vector<EPaperRow>& rows, const ElectronicPaperEnv& env = {});

} // namespace quor::papers

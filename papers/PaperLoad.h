#pragma once
// Loading a paper into the paper centre's grid and its paper array SJZXPaper: an assembled paper
// from its 组卷 rows (ShowShiJuan), a whole paper from its timu rows (ShowRS), and renumbering after
// rows moved (ReNewXuHao). The read and the grid fill are apart, so tests and the benchmark see the
// rows a load makes without a window.
//
// Grid: 34 columns, row 0 the headings; column 0 the running number, 1 the big-question numeral,
// 2 its name, 3 its description, 4 the small-question number, 5 to 33 the question's timu fields
// 0 to 28 ("已删除" in column 5 for a question gone from timu).
#include "core/bank/MdlShiJuan.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace quor::ui {
class FlexGrid;
}

namespace quor {
struct OpenBank;
struct OpenPaper;
}

namespace quor::papers {

inline constexpr int kPaperGridCols = 34;
inline constexpr int kFirstTimuCol = 5; // column of timu field 0 (库编号)
inline const QString kDeletedMark = QStringLiteral("已删除");
inline const QString kDeletedNote = QStringLiteral("题目已被删除！");
inline const QString kShowShiJuanProc = QStringLiteral("Public Sub ShowShiJuan/FormSJZX");
inline const QString kShowRSProc = QStringLiteral("Public Sub ShowRS/FormSJZX");

// Which 组卷 row a grid row stands for. It travels with the row (sorts and moves), so deletes,
// replacements and the reordering reach the row itself, never a row found again by its cells.
// key is the row's 编号 (0 for rows of a whole paper, which have no 组卷 row); storedId is the
// 库编号 that row holds, also when the question is gone from timu and the grid says "已删除";
// bigNo the 大题号 it holds (1 for a whole paper's rows), which style 3 shows no numeral for.
struct PaperRowId {
    qint64 key = 0;
    qint64 storedId = 0;
    int bigNo = 0;
    bool operator==(const PaperRowId&) const = default;
};

struct PaperRow {
    QStringList cells; // kPaperGridCols texts
    PaperRowId id;
};

// A paper as a load makes it: the array (element 0 the header with count, name and format; the
// question elements filled for an assembled paper, left empty for a whole paper) and the grid rows.
struct LoadedPaper {
    Paper paper;
    std::vector<PaperRow> rows;
};

// The assembled paper named name: the header row (库编号 0) gives the format ("12112" when it is
// empty, Null or the header row is missing), the question rows (库编号 > 0) come by 大题号, 小题号
// (then 编号). nullopt when the bank holds no row of that name. Throws on database failures.
std::optional<LoadedPaper> ReadShiJuan(OpenBank& bank, const QString& name);

// The two orders of a whole paper's questions: the whole-paper tree's and the search tree's.
enum class WholePaperOrder { ByNumberThenId, ByNumber };
// The whole paper whose questions have 试题来源 source: one big question "一", format "12112",
// columns 2 and 3 empty, column 0 and 4 the position. Throws on database failures.
LoadedPaper ReadWholePaper(OpenBank& bank, const QString& source, WholePaperOrder order);

// Puts the rows into the grid (heading row kept, one row per question) with their identities.
void FillPaperGrid(ui::FlexGrid& grid, const LoadedPaper& loaded);

// The identity kept with a grid row (a default one for a row that has none).
PaperRowId RowId(const ui::FlexGrid& grid, int row);
void SetRowId(ui::FlexGrid& grid, int row, const PaperRowId& id);

// Keys of the 组卷 rows of grid rows a to b (either order, clipped to the data rows), for deleting
// picked rows; rows without a 组卷 row (a whole paper's) are left out.
QList<qint64> PickedRowKeys(const ui::FlexGrid& grid, int a, int b);
// The 库编号 whose documents grid row shows: 0 for a "已删除" row, a row outside the data rows, or a
// cell without a number.
qint64 RowQuestionId(const ui::FlexGrid& grid, int row);

// Loads the assembled paper into the grid and SJZXPaper under the error box kShowShiJuanProc, then
// warns of near-duplicate questions (a message box). A load sets ReplaceRow to 0: the row the main
// window's replacement aimed at is gone. False when nothing was loaded: no row of that name, or a
// failure the user cancelled; grid, array and ReplaceRow then stay as they were.
bool ShowShiJuan(OpenBank& bank, OpenPaper& openPaper, ui::FlexGrid& grid, const QString& name);
// Loads the whole paper into the grid and SJZXPaper (no duplicate check), ReplaceRow 0. False as above.
bool ShowRS(OpenBank& bank, OpenPaper& openPaper, ui::FlexGrid& grid, const QString& source, WholePaperOrder order);

// Renumbers column 0 (1 to N) and column 4 (from 1 within each run of equal numerals in column 1).
void ReNewXuHao(ui::FlexGrid& grid);

// The 大题号 stored for grid row `row` when column 1 still shows it as the format numbers it (in
// style 3 no numeral, for 0 the numeral "O"); -1 when the cell was edited into something else.
int StoredBigNo(const ui::FlexGrid& grid, int row, const PaperItem& format);

// Column 1 after the paper's format changed from `before` to `format`: each numeral, and each cell
// that shows its stored 大题号 (StoredBigNo in `before`), is written anew in the new style; any other
// edited text stays. Throws, grid unchanged, for a numeral beyond 32767.
void RenumberBigQuestions(ui::FlexGrid& grid, const PaperItem& before, const PaperItem& format);

} // namespace quor::papers

Q_DECLARE_METATYPE(quor::papers::PaperRowId)

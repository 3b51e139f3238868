#pragma once
// The duplicate scan: every question's 库编号 and normalised text read, the rows sorted on the text
// (equal texts in 库编号 order, so that a group keeps its oldest question) and each scored against
// the next. A run of neighbours scoring above the threshold is one group: its first question is
// kept, the others marked. Only the numbers and texts are held; a page of the list reads its
// questions' other fields when it is shown.
#include <QString>

#include <array>
#include <vector>

namespace quor {

namespace db {
class Database;
}

struct DupListRow {
    qint64 id = 0; // 库编号
    int role = 0;  // 0 the kept question of its group, -1 marked for deletion
};

struct DupScanResult {
    std::vector<DupListRow> list; // groups one after another, each kept row first
    int marked = 0;
};

// The threshold typed in the box: the number its leading characters form, 0 when they form none.
double DupThreshold(const QString& text);

// Scans timu of conn. Throws on a database error.
DupScanResult ScanDuplicates(db::Database& conn, double threshold);

// A listed question as the grid shows it: its columns 0 to 28 as text (Null as empty text), 7
// holding the normalised question text.
using DupFields = std::array<QString, 29>;

// The fields of rows as they are now, in the order of rows; a question gone since the scan gives
// its 库编号 alone. Throws on a database error.
std::vector<DupFields> DupPageFields(db::Database& conn, const DupListRow* rows, size_t count);

// Rows per page of the listing.
inline constexpr int DupPageRows = 800;

// The status line of the page of list rows first..last (1-based) of count, marked of them marked.
QString DupPageStatus(int first, int last, int count, int marked);

} // namespace quor

#pragma once
// The duplicate scan: every question read in 库编号 order, its text normalised, the rows stable-sorted
// on it (equal texts keep their oldest question first) and each scored against the next. A run of
// neighbours scoring above the threshold is one group: its first question is kept, the others marked.
#include <QString>

#include <array>
#include <vector>

namespace quor {

namespace db {
class Database;
}

struct DupListRow {
    std::array<QString, 29> values; // the question's columns as text; 7 holds the normalised text
    int role = 0;                   // 0 the kept question of its group, -1 marked for deletion
    qint64 id() const { return values[0].toLongLong(); }
};

struct DupScanResult {
    std::vector<DupListRow> list; // groups one after another, each kept row first
    int marked = 0;
};

// The threshold typed in the box: the number its leading characters form, 0 when they form none.
double DupThreshold(const QString& text);

// Scans timu of conn (filling DupRows as the shared state of the scan). Throws on a database error.
DupScanResult ScanDuplicates(db::Database& conn, double threshold);

// Rows per page of the listing.
inline constexpr int DupPageRows = 800;

// The status line of the page of list rows first..last (1-based) of count, marked of them marked.
QString DupPageStatus(int first, int last, int count, int marked);

} // namespace quor

#pragma once
// Named points the product reports as its work passes them, so that a test can act at that very moment (end
// the office, write the bank from another program, kill the process). The product only reports; tests alone
// install a handler (tests/support/AtPoints.h). Without one a report costs a check.
#include <QString>

#include <functional>

namespace quor {

enum class TestPoint {
    EntryStore,       // a row's store in 录入题目 (row): "cut", "read", "between", "after"
    EditorStore,      // a question's store in quorshow's editor: "read" (its documents written, the row not yet)
    SearchIndexProof, // OpenSearchIndex begins, before the index is proven
    BankReplace,      // each step of a bank's replacement and of its recovery
    Compaction,       // each step of 压缩题库's build, from its worker threads too
    NewBank,          // each step of a new bank's build
    StoreTopRead,     // an index file read for its highest stored number ("dat", "sjk")
};

// Reports a point to the handler, one report at a time whatever the thread.
void ReachTestPoint(TestPoint point, const QString& step = QString(), int row = 0);

// For tests: the handler of every point (empty: none); returns the one it replaces.
using TestPointHandler = std::function<void(TestPoint point, const QString& step, int row)>;
TestPointHandler InstallTestPointHandler(TestPointHandler handler);

} // namespace quor

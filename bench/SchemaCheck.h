#pragma once
// The schema check of a received file beside the opening it follows, printed as medians of 20
// (target: the check under 2 ms).
#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace quor::bench {

// virtualTables: the statements of the virtual tables the file may hold (a bank's search index).
inline void printSchemaCheck(const QString& path, const char* what, const QStringList& virtualTables = {})
{
    std::vector<double> open, check;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        db::Database db;
        db.openReadOnly(path);
        open.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const bool plain = db.hasPlainSchema({}, virtualTables);
        check.push_back(t.nsecsElapsed() / 1e6);
        if (!plain) {
            std::printf("%s: schema refused\n", what);
            return;
        }
    }
    std::sort(open.begin(), open.end());
    std::sort(check.begin(), check.end());
    std::printf("%s: open %.3f ms, schema check %.3f ms (target < 2)\n", what, open[10], check[10]);
}

} // namespace quor::bench

#pragma once
// The bank's search index beside the bank: the time an opening takes to build it anew, as it does for
// a bank new to the program or written by another program since the program closed it (timed in a
// transaction that is rolled back, so the kept bank keeps its own index: the build's commit, one
// sync of the index's pages, is left out), the check an opening of a bank the program closed last
// makes instead, and the bytes it adds to the bank.
#include "core/bank/SearchIndex.h"
#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace quor::bench {

// timeBuild: also the build's time (at 1,000,000 questions it takes over a minute).
inline void printSearchIndex(const QString& bankPath, bool timeBuild)
{
    db::Database db;
    db.open(bankPath);
    if (timeBuild) {
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toLongLong();
        db::Transaction undone(db);
        QElapsedTimer t;
        t.start();
        BuildSearchIndex(db);
        std::printf("search index: proven (made anew) in %.0f ms for %lld questions (an opening of a bank another "
                    "program wrote, or new to this one)\n",
                    t.nsecsElapsed() / 1e6, static_cast<long long>(rows));
    }
    if (!SearchIndexFresh(db))
        BuildSearchIndex(db); // as the bank's first opening would
    // The check an opening of a bank this program closed last makes before it trusts the index (its
    // stamp, then the quick look at the index): the first on a new connection (as an opening meets
    // it), then the median of 10 more.
    {
        std::vector<double> ms;
        for (int i = 0; i < 11; ++i) {
            StampSearchIndex(bankPath); // as this program's close leaves it
            db::Database fresh;
            fresh.open(bankPath); // the opening's own connection
            QElapsedTimer t;
            t.start();
            const bool ok = SearchIndexKnown(bankPath) && SearchIndexFresh(fresh);
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (!ok)
                std::printf("search index: found stale\n");
        }
        const double first = ms.front();
        std::sort(ms.begin() + 1, ms.end());
        std::printf("search index: check at an opening of a bank this program closed last %.2f ms first, %.2f ms "
                    "median\n",
                    first, ms[6]);
    }
    // The index's own tables (FTS5 keeps it in plain "shadow" tables) and its state.
    qint64 indexBytes = 0;
    for (const char* suffix : {"_data", "_idx", "_content", "_docsize", "_config", "_state"})
        indexBytes += db.scalar(QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name=?"),
                                {kSearchIndex + QLatin1String(suffix)})
                          .toLongLong();
    // Pages of the bank (freed ones left out) with and without the index's.
    const qint64 bankBytes = db.scalar(QStringLiteral("SELECT sum(pgsize) FROM dbstat")).toLongLong();
    const qint64 without = bankBytes - indexBytes;
    std::printf("search index: %.1f MB of the bank's %.1f MB (%.0f%%); it adds %.2fx the bank without it (%.1f MB)\n",
                indexBytes / 1e6, bankBytes / 1e6, bankBytes > 0 ? 100.0 * indexBytes / bankBytes : 0.0,
                without > 0 ? double(indexBytes) / without : 0.0, without / 1e6);
}

} // namespace quor::bench

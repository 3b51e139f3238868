#pragma once
// The bank's search index beside the bank: the time a first opening takes to build it (timed in a
// transaction that is rolled back, so the kept bank keeps its own index: the build's commit, one
// sync of the index's pages, is left out) and the bytes it adds to the bank.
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
        std::printf("search index: built in %.0f ms for %lld questions (a first opening)\n", t.nsecsElapsed() / 1e6,
                    static_cast<long long>(rows));
    }
    if (!SearchIndexFresh(db))
        BuildSearchIndex(db); // as the bank's first opening would
    // The check every opening makes before it trusts the index: the first on a new connection
    // (as an opening meets it), then the median of 10 more.
    {
        std::vector<double> ms;
        for (int i = 0; i < 11; ++i) {
            db::Database fresh;
            fresh.open(bankPath);
            QElapsedTimer t;
            t.start();
            const bool ok = SearchIndexFresh(fresh);
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (!ok)
                std::printf("search index: found stale\n");
        }
        const double first = ms.front();
        std::sort(ms.begin() + 1, ms.end());
        std::printf("search index: freshness check at opening %.2f ms first, %.2f ms median\n", first, ms[6]);
    }
    // FTS5's integrity check, run after an opening's first page on a connection of its own (and on
    // a compaction's copy): it reads the whole index.
    {
        db::Database checking;
        checking.open(bankPath);
        QElapsedTimer t;
        t.start();
        const SearchIndexCheck found = CheckSearchIndex(checking);
        std::printf("search index: integrity check in the background %.0f ms (%s)\n", t.nsecsElapsed() / 1e6,
                    found == SearchIndexCheck::Sound ? "sound" : "NOT sound");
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

#pragma once
// Compaction of the open bank: new data files holding only the current documents of the questions and
// papers that still have a row, index records rewritten to match (records without a row emptied), the
// database copied with VACUUM INTO, and the bank's files replaced through BankReplace.
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quor {

// What the check pass found; the compaction works from it.
struct CompactionCheck {
    struct Doc {
        qint64 id = 0;
        int bin = 0;
        qint64 from = 0; // 0-based offset in the old data file
        qint64 size = 0; // stored bytes (length + 1)
        bool answer = false;
    };
    struct Side {
        QList<qint64> ids;        // rows of the table, by 库编号
        QByteArray cdx;           // the whole old index file
        qint64 headLen = 0;       // bytes before the first record
        int binCount = 0;         // DatBinNo / SjkBinNo
        quint8 shift = 0;
        std::vector<Doc> docs;    // live documents, in old file and position order
    };
    Side side[2];                 // StoreKind::Dat, StoreKind::Sjk
    QList<qint64> damaged;        // 库编号 of questions (then papers) whose documents cannot be read
    qint64 liveBytes = 0;         // stored bytes of the live documents
    qint64 dbBytes = 0;           // the database file
    qint64 bankBytes = 0;         // every file of the bank's set
};

// Reads the rows' ids and every index record of the open bank (DBPath, DBDir, headers loaded) and
// finds the damaged records and the live bytes. Throws quor::Error when a file cannot be read.
CompactionCheck CheckCompaction(OpenBank& bank);

// The refusal of a check: other bank files in the bank's folder (CompactSharedFolderText: their
// documents lie in the same data files, which the compaction rewrites from this bank's rows alone),
// damaged records (kCompactDamaged and up to 20 库编号), or too little free space for the live
// documents and the database file. Empty when the compaction may run.
QString CompactionRefusal(OpenBank& bank, const CompactionCheck& check);
inline const QString kCompactDamaged = QStringLiteral("以下题目的内容已损坏，压缩未进行：");
QString CompactSharedFolderText(const QStringList& otherBanks);
// CompactBank's refusal of bank files that came into the folder while it worked (looked for again
// before and after the new files are put in place, the bank's lock held): the bank is left as it was.
QString CompactMateCameText(const QStringList& otherBanks);
inline const QString kNoBankOpen = QStringLiteral("请先打开题库！");

struct CompactionResult {
    qint64 bytesBefore = 0;
    qint64 bytesAfter = 0;
};

// Compacts the open bank from check (a refusal must be empty). progress(0..100) is called on the
// calling thread while the workers copy. releaseBank lets every connection go (DBCn, rsList) just
// before the files are replaced; the caller opens the bank again afterwards, whatever happened.
// inPlace is called on the calling thread once the new bank is in place and durable, while the old
// files are removed; the call returns when both are done. The old database file stays as
// DBPath + ".bak". Throws quor::Error; the bank is then whole as it was.
CompactionResult CompactBank(OpenBank& bank, const CompactionCheck& check, const std::function<void()>& releaseBank,
                             const std::function<void(int percent)>& progress = {},
                             const std::function<void()>& inPlace = {});

} // namespace quor

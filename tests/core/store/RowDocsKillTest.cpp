// A row and its documents commit as one: a save killed at any step of the content store or of the
// engine's files leaves every row fetching the documents of its own save, and a row another tool
// adds fetches none.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "support/KilledSave.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace quor;
using test::docBytes;
using test::ProgramBank;

namespace {

using RowDocsKill = test::KilledSaveTest;
using test::label;
using test::labelled;

struct SavePath {
    const char* name;
    StoreKind kind;
    const char* docKind;
};

TEST_F(RowDocsKill, ASaveKilledAtAnyStepKeepsEachRowWithItsOwnDocuments)
{
    // Three questions and a paper, each stored with its label as its texts.
    QList<qint64> questions;
    for (int k = 1; k <= 3; ++k) {
        const qint64 id = fresh.addRow(QStringLiteral("timu"));
        StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), labelled(k), label(k), true);
        StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), labelled(10 + k), label(10 + k), true);
        questions.append(id);
    }
    const qint64 paper = fresh.addRow(QStringLiteral("sjk"));
    StoreDocWithRow(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), labelled(20), label(20), true);
    const qint64 edited = questions.at(1);
    CloseDB(ProgramBank());
    QTemporaryDir saved;
    test::copyFolder(fresh.dir(), saved.path());

    const SavePath paths[] = {{"question", StoreKind::Dat, "ti"},
                              {"answer", StoreKind::Dat, "da"},
                              {"paper", StoreKind::Sjk, "ti"}};
    int label_ = 30;
    for (const SavePath& p : paths) {
        SCOPED_TRACE(p.name);
        const qint64 id = p.kind == StoreKind::Sjk ? paper : edited;
        const int k = ++label_;
        killAtEveryStep(
            saved.path(),
            [&] { StoreDocWithRow(ProgramBank(), p.kind, id, QLatin1String(p.docKind), labelled(k), label(k), true); },
            [&](bool finished) {
                const QString field = QLatin1String(p.docKind) == QLatin1String("da") ? QStringLiteral("答案文本")
                                                                                      : QStringLiteral("题目文本");
                const QString now =
                    ProgramBank()
                        .DBCn
                        .scalar(QStringLiteral("select %1 from %2 where 库编号=?")
                                    .arg(field, p.kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu")),
                                {id})
                        .toString();
                EXPECT_TRUE(!finished || now == label(k)) << now.toStdString();
                expectForeignRowsFetchNothing(p.kind, {id + 1, id + 7});
            });
    }
}

// A save that meets a full disk (the bank's own files cannot grow) writes nothing and says so; once
// there is room the next save of the same item reaches the file for every reader, however often the
// full disk was met before.
TEST_F(RowDocsKill, ASaveThatMeetsAFullDiskWritesNothingAndTheNextOneLands)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"));
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), labelled(1), label(1), true);
    const QString bankFile = fresh.path();
    // A long text: its row and its search index need pages the disk has no room for.
    const QString longText = QStringLiteral("勾股定理的逆定理").repeated(2000);
    // The disk fills at every point of the save in turn: room for a few more pages or none.
    for (qint64 free = 0; free <= 64 * 1024; free += 2 * 1024) {
        SCOPED_TRACE(free);
        const qint64 binBefore = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size();
        auto room = std::make_shared<qint64>(free);
        db::EngineFault = [room](db::EngineFileOp op, const QString&, qint64 growth) {
            if (op != db::EngineFileOp::Write || growth == 0)
                return 0;
            if (growth > *room)
                return ENOSPC;
            *room -= growth;
            return 0;
        };
        try {
            StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), labelled(2), longText, true);
            ADD_FAILURE() << "stored on a full disk";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("磁盘空间已满"))) << e.text().toStdString();
        }
        db::EngineFault = nullptr;
        EXPECT_FALSE(ProgramBank().DBCn.inTransaction());
        EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size(), binBefore); // given back
        expectRowsMatchTheirDocuments(StoreKind::Dat);
    }

    // Room again: the next save is on disk, as a second reader sees it.
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), labelled(3), label(3), true);
    const qint64 added = fresh.addRow(QStringLiteral("timu"));
    db::Database reader;
    reader.open(bankFile);
    EXPECT_EQ(reader.scalar(QStringLiteral("select 题目文本 from timu where 库编号=?"), {id}).toString(), label(3));
    EXPECT_FALSE(reader.scalar(QStringLiteral("select 1 from timu where 库编号=?"), {added}).isNull());
    ASSERT_TRUE(reopen());
    expectRowsMatchTheirDocuments(StoreKind::Dat);
}

// Rows committed whose index file could not take their records fetch them all the same, and the
// next opening writes them.
TEST_F(RowDocsKill, RecordsTheIndexFileRefusedAreReadUntilWritten)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"));
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), labelled(1), label(1), true);
    const QString cdx = CdxPath(ProgramBank(), StoreKind::Dat);
    FileFault = [cdx](FileOp op, const QString& path) { return op == FileOp::Write && path == cdx ? ENOSPC : 0; };
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), labelled(2), label(2), true);
    expectRowsMatchTheirDocuments(StoreKind::Dat);
    // Still refused at the next opening: read from memory there too.
    ASSERT_TRUE(reopen());
    expectRowsMatchTheirDocuments(StoreKind::Dat);
    EXPECT_FALSE(ProgramBank().storeBatch.settling.isEmpty());
    FileFault = nullptr;
    ASSERT_TRUE(reopen());
    // Written now: the index file itself gives them.
    EXPECT_TRUE(ProgramBank().storeBatch.settling.isEmpty());
    expectRowsMatchTheirDocuments(StoreKind::Dat);
}

} // namespace

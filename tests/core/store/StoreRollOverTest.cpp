// Starting the next data file: interrupted at each step, then the program started again (the file is
// there whole or not at all); and data files on disk that the bank's markers do not know of.
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::docBytes;
using test::fileBytes;

namespace {

QString tableOf(StoreKind kind)
{
    return kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
}

int marker(OpenBank& bank, StoreKind kind)
{
    return bank.DBCn.scalar(QStringLiteral("select id from tkbz where 编号=?"), {kind == StoreKind::Sjk ? 4 : 3})
        .toInt();
}

// A fresh fetch of item id gives back its question document.
void expectFetched(StoreKind kind, qint64 id, const QByteArray& ti)
{
    DocFetch f;
    ASSERT_TRUE(kind == StoreKind::Sjk ? GetDocSJ(ProgramBank(), f, id, QStringLiteral("test")) : GetDoc(ProgramBank(), f, id, QStringLiteral("test")))
        << id << " " << f.msg.toStdString();
    EXPECT_EQ(fileBytes(f.tiFile), ti + QByteArray(1, '\0')) << id;
}

// The program ends and starts again on the bank: the numbers come from the bank alone.
void restart(test::FreshBank& fresh)
{
    fresh.bank.DatBinNo = fresh.bank.SjkBinNo = 0;
    ASSERT_TRUE(fresh.open());
}

// The next store of the kind starts a new data file.
void fillCurrentFile(OpenBank& bank, StoreKind kind)
{
    bank.BinRollOverAt = QFileInfo(BinPath(bank, kind, CurBinNo(bank, kind))).size();
}

} // namespace

TEST(RollOver, InterruptedAtEachStepThenRestartedLosesNothing)
{
    enum class At { Building, Placed, Folder, Marker };
    struct Step {
        const char* what;
        FileOp op;
        At at;
        bool leavesFile; // the new file stays behind, whole
    };
    // The file is built under another name and put in place once synced: until then nothing is left.
    const Step steps[] = {
        {"creating the new file", FileOp::Create, At::Building, false},
        {"writing its header", FileOp::Write, At::Building, false},
        {"syncing it", FileOp::Sync, At::Building, false},
        {"putting it in place", FileOp::Create, At::Placed, false},
        {"syncing the folder", FileOp::Sync, At::Folder, true},
        {"updating tkbz", FileOp::Marker, At::Marker, true},
    };
    ui::ScriptedMessageBoxes noBoxes;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(StoreKindName(kind).toStdString() + ": " + step.what);
            test::FreshBank fresh;
            OpenBank& bank = fresh.bank;
            ASSERT_TRUE(fresh.open());
            const QString second = BinPath(ProgramBank(), kind, 2);
            const QString building = bank.DBDir + u'/' + DataFileBuildName(kind, 2);
            const QString target = step.at == At::Marker ? QStringLiteral("tkbz")
                : step.at == At::Folder                  ? bank.DBDir
                : step.at == At::Placed                  ? second
                                                         : building;
            const qint64 a = fresh.addRow(tableOf(kind));
            StoreDocBytes(ProgramBank(), kind, a, QStringLiteral("ti"), docBytes(3000, 1));
            fillCurrentFile(bank, kind);

            bool fired = false;
            FileFault = [&](FileOp op, const QString& path) {
                if (fired || op != step.op || path != target)
                    return 0;
                fired = true;
                return ENOSPC;
            };
            const qint64 b = fresh.addRow(tableOf(kind));
            EXPECT_THROW(StoreDocBytes(ProgramBank(), kind, b, QStringLiteral("ti"), docBytes(2000, 2)), Error);
            FileFault = nullptr;
            ASSERT_TRUE(fired);
            // Nothing moved on: not the number in memory, not the marker, not the record.
            EXPECT_EQ(CurBinNo(ProgramBank(), kind), 1);
            EXPECT_EQ(marker(bank, kind), 1);
            EXPECT_EQ(ReadIdxRec(ProgramBank(), kind, b).tiPos, 0);
            EXPECT_EQ(QFile::exists(second), step.leavesFile);
            EXPECT_FALSE(QFile::exists(building));
            const QByteArray halfMade = step.leavesFile ? fileBytes(second) : QByteArray();
            if (step.leavesFile) {
                EXPECT_EQ(halfMade, fileBytes(BinPath(ProgramBank(), kind, 1)).left(halfMade.size()));
                EXPECT_EQ(halfMade.size(), ContainerHeader::Size + ContainerHeader::fromBytes(halfMade).keyLen + 2);
            }

            // Started again, the store goes past whatever the interrupted roll-over left.
            restart(fresh);
            EXPECT_EQ(CurBinNo(ProgramBank(), kind), 1);
            StoreDocBytes(ProgramBank(), kind, b, QStringLiteral("ti"), docBytes(2000, 2));
            const int next = step.leavesFile ? 3 : 2;
            EXPECT_EQ(CurBinNo(ProgramBank(), kind), next);
            EXPECT_EQ(marker(bank, kind), next);
            EXPECT_EQ(ReadIdxRec(ProgramBank(), kind, b).binNo, next);
            if (step.leavesFile) {
                EXPECT_EQ(fileBytes(second), halfMade);
            }

            // And the roll-over after the next start keeps everything stored before.
            restart(fresh);
            EXPECT_EQ(CurBinNo(ProgramBank(), kind), next);
            fillCurrentFile(bank, kind);
            const qint64 c = fresh.addRow(tableOf(kind));
            StoreDocBytes(ProgramBank(), kind, c, QStringLiteral("ti"), docBytes(1000, 3));
            EXPECT_EQ(CurBinNo(ProgramBank(), kind), next + 1);
            expectFetched(kind, a, docBytes(3000, 1));
            expectFetched(kind, b, docBytes(2000, 2));
            expectFetched(kind, c, docBytes(1000, 3));
        }
    }
}

TEST(RollOver, NeverWritesOverADataFileTheMarkerDoesNotKnow)
{
    // What the earlier program left: documents stored in file 2 while tkbz still said 1.
    ui::ScriptedMessageBoxes noBoxes;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        SCOPED_TRACE(StoreKindName(kind).toStdString());
        test::FreshBank fresh;
        OpenBank& bank = fresh.bank;
        ASSERT_TRUE(fresh.open());
        const qint64 w = fresh.addRow(tableOf(kind));
        StoreDocBytes(ProgramBank(), kind, w, QStringLiteral("ti"), docBytes(3000, 4));
        fillCurrentFile(bank, kind);
        const qint64 x = fresh.addRow(tableOf(kind));
        StoreDocBytes(ProgramBank(), kind, x, QStringLiteral("ti"), docBytes(4000, 5));
        ASSERT_EQ(ReadIdxRec(ProgramBank(), kind, x).binNo, 2);
        bank.DBCn.execute(QStringLiteral("update tkbz set id='1' where 编号=?"), {kind == StoreKind::Sjk ? 4 : 3});
        bank.BinRollOverAt = DefaultBinRollOverAt;
        restart(fresh);
        ASSERT_EQ(CurBinNo(ProgramBank(), kind), 1);
        EXPECT_EQ(NextBinNo(ProgramBank(), kind), 3);
        const QByteArray file2 = fileBytes(BinPath(ProgramBank(), kind, 2));

        fillCurrentFile(bank, kind);
        const qint64 y = fresh.addRow(tableOf(kind));
        StoreDocBytes(ProgramBank(), kind, y, QStringLiteral("ti"), docBytes(900, 6));
        EXPECT_EQ(CurBinNo(ProgramBank(), kind), 3);
        EXPECT_EQ(marker(bank, kind), 3);
        EXPECT_EQ(fileBytes(BinPath(ProgramBank(), kind, 2)), file2);
        expectFetched(kind, w, docBytes(3000, 4));
        expectFetched(kind, x, docBytes(4000, 5));
        expectFetched(kind, y, docBytes(900, 6));
    }
}

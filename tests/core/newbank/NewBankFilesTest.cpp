// The first content-store files of a new bank.
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/windows/BankBoxes.h"
#include "core/bank/ContentStore.h"
#include "core/bank/NewBankFiles.h"
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;

namespace {

const QStringList kStoreFiles = {QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"), QStringLiteral("sjk.cdx"),
                                 QStringLiteral("sjk1.bin")};

class NewBankFiles : public ::testing::Test {
protected:
    bool open()
    {
        ui::ScriptedMessageBoxes noBoxes;
        return fresh.open();
    }
    test::FreshBank fresh{test::DatabaseOnly()}; // no store files yet
    OpenBank& bank = fresh.bank;
};

} // namespace

TEST_F(NewBankFiles, MakeABankThatOpensAndStoresDocuments)
{
    CreateStoreFiles(fresh.dir(), 34);
    ASSERT_TRUE(open());
    const ContainerHeader heads[] = {bank.DatCdxHead, bank.DatBinHead, bank.SjkCdxHead, bank.SjkBinHead};
    const char* tags[] = {"CDX.", "BIN.", "CDX.", "BIN."};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QByteArray(heads[i].tag.data(), 4), QByteArray(tags[i])) << i;
        EXPECT_EQ(heads[i].subjectId, 34) << i;
        EXPECT_EQ(heads[i].idBlock, bank.DatCdxHead.idBlock) << i;
        EXPECT_GE(heads[i].keyLen, 27) << i;
    }
    // The check block: R and R + the sum of the header bytes.
    const QByteArray cdx = test::fileBytes(fresh.file(QStringLiteral("dat.cdx")));
    qint32 sum = 0;
    for (int k = 0; k < ContainerHeader::Size; ++k)
        sum += quint8(cdx.at(k));
    const auto at = [&](int offset) { return qFromLittleEndian<qint32>(cdx.constData() + ContainerHeader::Size + offset); };
    EXPECT_EQ(at(4), sum + at(0));

    // Documents of both kinds go in and come out through the bank's own shifts.
    bank.DBCn.execute(QStringLiteral("insert into timu (库编号) values (1)"));
    bank.DBCn.execute(QStringLiteral("insert into sjk (库编号) values (1)"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, 1, QStringLiteral("ti"), test::docBytes(500, 1));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, 1, QStringLiteral("da"), test::docBytes(300, 2));
    StoreDocBytes(ProgramBank(), StoreKind::Sjk, 1, QStringLiteral("ti"), test::docBytes(200, 3));
    DocFetch rec;
    ASSERT_TRUE(GetDoc(ProgramBank(), rec, 1, QStringLiteral("test"))) << qPrintable(rec.msg);
    EXPECT_EQ(test::fileBytes(rec.tiFile), test::docBytes(500, 1) + QByteArray(1, '\0'));
    EXPECT_EQ(test::fileBytes(rec.daFile), test::docBytes(300, 2) + QByteArray(1, '\0'));
    DocFetch paper;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), paper, 1, QStringLiteral("test"))) << qPrintable(paper.msg);
    EXPECT_EQ(test::fileBytes(paper.tiFile), test::docBytes(200, 3) + QByteArray(1, '\0'));
}

// Any one of the four files already there: nothing is written and nothing is replaced.
TEST_F(NewBankFiles, NeverReplaceExistingStoreFiles)
{
    for (const QString& present : kStoreFiles) {
        SCOPED_TRACE(qPrintable(present));
        for (const QString& name : kStoreFiles)
            QFile::remove(fresh.file(name));
        test::writeFile(fresh.file(present), "keep");
        EXPECT_THROW(CreateStoreFiles(fresh.dir(), 22), Error);
        EXPECT_EQ(test::fileBytes(fresh.file(present)), QByteArray("keep"));
        for (const QString& name : kStoreFiles)
            EXPECT_EQ(QFileInfo::exists(fresh.file(name)), name == present) << qPrintable(name);
    }
}

// Every file reaches the disk whole before it takes its name, and the folder after them: the steps
// in order, then a failure at each sync leaves neither a store file nor a temporary one.
TEST_F(NewBankFiles, FilesAreSyncedUnderATemporaryNameThenRenamed)
{
    struct Step {
        FileOp op;
        QString path;
    };
    std::vector<Step> steps;
    FileFault = [&](FileOp op, const QString& path) {
        steps.push_back({op, path});
        return 0;
    };
    CreateStoreFiles(fresh.dir(), 34);
    FileFault = nullptr;
    std::vector<QString> synced;
    for (const Step& s : steps) {
        if (s.op != FileOp::Sync)
            continue;
        synced.push_back(s.path);
        if (s.path != fresh.dir()) {
            EXPECT_FALSE(kStoreFiles.contains(QFileInfo(s.path).fileName())) << qPrintable(s.path); // not under its name
            EXPECT_FALSE(QFileInfo::exists(s.path)) << qPrintable(s.path); // renamed since
        }
    }
    ASSERT_EQ(synced.size(), 5u);
    EXPECT_EQ(synced.back(), fresh.dir());
    EXPECT_EQ(QDir(fresh.dir()).entryList(QDir::Files | QDir::Hidden).size(), 5) // the bank and the four files
        << qPrintable(QDir(fresh.dir()).entryList(QDir::Files | QDir::Hidden).join(u' '));
    EXPECT_TRUE(open());

    for (size_t failing = 0; failing < synced.size(); ++failing) {
        SCOPED_TRACE(failing);
        bank.DBCn.close();
        for (const QString& name : kStoreFiles)
            QFile::remove(fresh.file(name));
        int syncs = 0;
        FileFault = [&](FileOp op, const QString&) { return op == FileOp::Sync && size_t(syncs++) == failing ? ENOSPC : 0; };
        try {
            CreateStoreFiles(fresh.dir(), 34);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().startsWith(kDiskFull)) << qPrintable(e.text());
        }
        FileFault = nullptr;
        QStringList left = QDir(fresh.dir()).entryList(QDir::Files | QDir::Hidden);
        left.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); }); // the bank's own lock
        EXPECT_EQ(left, QStringList{QFileInfo(fresh.path()).fileName()});
    }
}

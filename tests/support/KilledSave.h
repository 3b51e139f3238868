#pragma once
// Saves of a row with its documents killed at every step: documents labelled so that a row's texts
// name the documents it must fetch, the kill, and the checks after it. Header-only: only test
// programs that link the core include it.
#include "core/bank/BankOpening.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "platform/db/FileLayer.h"
#include "platform/os/FileBytes.h"
#include "support/FreshBank.h"
#include "support/KilledChild.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quor::test {

// Opens bank as the program does, without its boxes and progress window: a forked child must not
// paint (the painting threads of its parent are not in it).
inline bool openInChild(FixtureStoreBank& bank)
{
    ProgramBank().DBPath = bank.path();
    ProgramBank().BankOpen = true;
    return TestTk(ProgramBank()).opened;
}

// Label k's document bytes, the label itself, and the label fetched bytes belong to.
inline QByteArray labelled(int k)
{
    return docBytes(150 + k, char(k));
}

inline QString label(int k)
{
    return QStringLiteral("文%1").arg(k);
}

inline QString labelOf(const QByteArray& fetched)
{
    for (int k = 0; k < 200; ++k) {
        if (labelled(k) + QByteArray(1, '\0') == fetched)
            return label(k);
    }
    return fetched.isEmpty() ? QString() : QStringLiteral("?");
}

// Makes folder to hold a copy of the files of folder from, and nothing else.
inline void copyFolder(const QString& from, const QString& to)
{
    for (const QString& n : QDir(to).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(to + u'/' + n);
    for (const QString& n : QDir(from).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(from + u'/' + n, to + u'/' + n)) << n.toStdString();
}

class KilledSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fresh.open()); }
    void TearDown() override
    {
        FileFault = nullptr;
        db::EngineFault = nullptr;
    }

    bool reopen()
    {
        CloseDB(ProgramBank());
        return fresh.open();
    }

    // Every row of the kind fetches, as its question and answer, the documents its texts name.
    void expectRowsMatchTheirDocuments(StoreKind kind)
    {
        const QString table = kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
        const auto rows =
            ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 题目文本, 答案文本 from %1").arg(table));
        for (const QVariantList& r : rows) {
            const qint64 id = r[0].toLongLong();
            DocFetch f;
            if (kind == StoreKind::Sjk) {
                ASSERT_TRUE(GetDocSJ(ProgramBank(), f, id, QStringLiteral("kill"))) << id;
                f.tiBytes = test::fileBytes(f.tiFile);
                if (!f.daFile.isEmpty())
                    f.daBytes = test::fileBytes(f.daFile);
            } else {
                ASSERT_TRUE(GetDocBytes(ProgramBank(), f, id)) << id;
            }
            EXPECT_EQ(labelOf(f.tiBytes), r[1].toString()) << table.toStdString() << " " << id;
            if (!f.daBytes.isEmpty() || !r[2].toString().isEmpty()) {
                EXPECT_EQ(labelOf(f.daBytes), r[2].toString()) << table.toStdString() << " " << id;
            }
        }
    }

    // Rows another tool adds, at the next number and at numbers given explicitly, fetch nothing.
    void expectForeignRowsFetchNothing(StoreKind kind, const QList<qint64>& explicitIds)
    {
        const QString table = kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
        QList<qint64> ids;
        ProgramBank().DBCn.execute(QStringLiteral("insert into %1 (题目文本) values ('外来行')").arg(table));
        ids.append(ProgramBank().DBCn.lastInsertId());
        for (qint64 id : explicitIds) {
            if (ProgramBank()
                    .DBCn.scalar(QStringLiteral("select 1 from %1 where 库编号=?").arg(table), {id})
                    .isNull()) {
                ProgramBank().DBCn.execute(
                    QStringLiteral("insert into %1 (库编号, 题目文本) values (?, '外来行')").arg(table), {id});
                ids.append(id);
            }
        }
        for (qint64 id : ids) {
            DocFetch f;
            if (kind == StoreKind::Sjk)
                GetDocSJ(ProgramBank(), f, id, QStringLiteral("kill"));
            else
                GetDocBytes(ProgramBank(), f, id);
            EXPECT_TRUE(f.tiBytes.isEmpty() && f.tiFile.isEmpty()) << table.toStdString() << " row " << id;
        }
    }

    // Runs save in a child that kills itself at its n-th step: a content-store file's creation, write
    // or sync, or a write, sync or truncation of the bank's own files. True when it was killed.
    bool savedKilledAt(int n, const std::function<void()>& save)
    {
        const auto steps = std::make_shared<int>(0);
        const auto step = [steps, n] {
            if ((*steps)++ == n)
                raise(SIGKILL);
        };
        CloseDB(ProgramBank());
        const pid_t child = test::ForkCommand(
            [&] {
                if (!openInChild(fresh))
                    return false;
                FileFault = [step](FileOp, const QString&) {
                    step();
                    return 0;
                };
                db::EngineFault = [step](db::EngineFileOp, const QString&, qint64) {
                    step();
                    return 0;
                };
                return true;
            },
            save);
        EXPECT_GT(child, 0);
        const int status = test::WaitStatus(child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "step " << n << ": status " << status;
        return WIFSIGNALED(status);
    }

    // Runs save from the bank's files in folder saved, killed at each step in turn until it finishes; after
    // each run the bank is opened as the program opens it, every row must fetch its own documents, and
    // check(finished) looks at the rest.
    void killAtEveryStep(const QString& saved, const std::function<void()>& save,
                         const std::function<void(bool finished)>& check)
    {
        bool finished = false;
        int kills = 0;
        for (int n = 0; n < 200 && !finished; ++n) {
            SCOPED_TRACE(n);
            copyFolder(saved, fresh.dir());
            finished = !savedKilledAt(n, save);
            kills += !finished;
            ASSERT_TRUE(fresh.open());
            expectRowsMatchTheirDocuments(StoreKind::Dat);
            expectRowsMatchTheirDocuments(StoreKind::Sjk);
            check(finished);
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(kills, 4);
    }

    test::FreshBank fresh;
};

} // namespace quor::test

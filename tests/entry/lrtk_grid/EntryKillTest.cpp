// The entry window's stores (录入题目, 全部入库 and 录入原始试卷) killed at every step of the content
// store and of the bank's files: each row fetches the documents of its own store, and a row another
// tool adds, at the next number or at one given explicitly, fetches none.
#include "entry/FormLRTKGrid.h"
#include "entry/LRSJK.h"
#include "entry/LRTKStore.h"
#include "support/KilledSave.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::entry;
using test::label;
using test::labelled;
using test::ProgramBank;

namespace {

using EntryKill = test::KilledSaveTest;

// An entry grid whose row 1 stands for question id (0: not stored yet).
void entryRow(ui::FlexGrid& g, qint64 id)
{
    setupLRTKGrid(g, {QStringLiteral("库编号"), QStringLiteral("教材版本")}, 10.5);
    g.setRows(2);
    g.setTextMatrix(1, 0, id ? QStringLiteral("★") + QString::number(id) : QString());
    g.setTextMatrix(1, 1, QStringLiteral("人教版"));
}

TEST_F(EntryKill, AStoreKilledAtAnyStepKeepsEachRowWithItsOwnDocuments)
{
    // One question stored already, as a store of the window leaves it.
    ui::FlexGrid first;
    entryRow(first, 0);
    storeRowDocs(ProgramBank(), first, 1, {label(1), label(2)}, labelled(1), labelled(2));
    const qint64 stored = first.textMatrix(1, 0).mid(1).toLongLong();
    ASSERT_GT(stored, 0);
    CloseDB(ProgramBank());
    QTemporaryDir saved;
    test::copyFolder(fresh.dir(), saved.path());

    const struct {
        const char* name;
        qint64 id; // the row's question; 0 a new one
        bool paper;
    } paths[] = {{"new question", 0, false}, {"question stored before", stored, false}, {"original paper", 0, true}};
    int k = 10;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        k += 2;
        const StoreKind kind = p.paper ? StoreKind::Sjk : StoreKind::Dat;
        const QString table = p.paper ? QStringLiteral("sjk") : QStringLiteral("timu");
        killAtEveryStep(
            saved.path(),
            [&] {
                ui::FlexGrid g;
                entryRow(g, p.id);
                if (p.paper) {
                    StoredPaper out;
                    out.text = label(k);
                    out.answerText = label(k + 1);
                    out.hasAnswer = true;
                    StorePaperRowDocs(ProgramBank(), g, 1, out, labelled(k), labelled(k + 1));
                } else {
                    storeRowDocs(ProgramBank(), g, 1, {label(k), label(k + 1)}, labelled(k), labelled(k + 1));
                }
            },
            [&](bool finished) {
                const int storedNow =
                    ProgramBank()
                        .DBCn.scalar(QStringLiteral("select count(*) from %1 where 题目文本=?").arg(table), {label(k)})
                        .toInt();
                EXPECT_LE(storedNow, 1);
                EXPECT_TRUE(!finished || storedNow == 1);
                const qint64 top =
                    ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from %1").arg(table)).toLongLong();
                expectForeignRowsFetchNothing(kind, {top + 2, top + 5});
            });
    }
}

} // namespace

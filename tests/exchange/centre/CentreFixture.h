#pragma once
// A bank with slide sets for the projection centre's tests.
//
// Set "一课", in the order added: q[0] 人教版, q[1] 人教版, q[2] 北师大版, q[3] 人教版, then a question
// gone from timu. Set "二课": q[1]. Every question has a stored question document; q[0] also an
// answer document, q[1] its answer as text only.
#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "exchange/FormWPT.h"
#include "exchange/SlideSets.h"
#include "platform/db/Database.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QCoreApplication>
#include <QTreeWidget>

namespace quor::test {

inline const QString kSetOne = QStringLiteral("一课");
inline const QString kSetTwo = QStringLiteral("二课");

struct CentreBank {
    FixtureStoreBank bank;
    qint64 q[4] = {};
    qint64 gone = 0;

    bool build()
    {
        if (!bank.open())
            return false;
        const char* editions[] = {"人教版", "人教版", "北师大版", "人教版"};
        const char* texts[] = {"甲题", "乙题", "丙题", "丁题"};
        for (int i = 0; i < 4; ++i) {
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (教材版本, 章, 节, 题目文本, 答案文本, 知识点) values (?, ?, ?, ?, ?, ?)"),
                         {QString::fromUtf8(editions[i]), QStringLiteral("第%1章").arg(i + 1),
                          QStringLiteral("第一节"), QString::fromUtf8(texts[i]), i == 1 ? QStringLiteral("乙答") : QString(),
                          QStringLiteral("点%1").arg(i)});
            q[i] = ProgramBank().DBCn.lastInsertId();
            StoreDocBytes(ProgramBank(), StoreKind::Dat, q[i], QStringLiteral("ti"), docBytes(400 + i, char(i + 1)));
        }
        StoreDocBytes(ProgramBank(), StoreKind::Dat, q[0], QStringLiteral("da"), docBytes(300, 9));
        ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题目文本) values ('戊题')"));
        gone = ProgramBank().DBCn.lastInsertId();
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=?"), {gone});

        exchange::CreateSlideSet(ProgramBank().DBCn, kSetOne, {}, {}, {});
        for (qint64 id : {q[0], q[1], q[2], q[3], gone})
            slide(kSetOne, id);
        exchange::CreateSlideSet(ProgramBank().DBCn, kSetTwo, {}, {}, {});
        slide(kSetTwo, q[1]);
        return true;
    }
    static void slide(const QString& set, qint64 id)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values (?, ?)"), {set, id});
    }
};

// The centre shown, set chosen in its tree as the teacher's click on its node does: the set's rows in the grid.
inline void showSet(exchange::FormWPT& w, const QString& set)
{
    w.showCentre();
    QCoreApplication::processEvents();
    QTreeWidgetItem* root = w.TreeView1->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == set)
            w.TreeView1->setCurrentItem(root->child(i));
    w.TreeView1_MouseUp(Qt::LeftButton);
}

} // namespace quor::test

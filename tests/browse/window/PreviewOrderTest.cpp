// The grid of a tree click or a page change is painted before the preview fetches its question;
// of several changes in a row only the newest one's question is fetched.
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/GridColumn.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

class PreviewOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        DFTSet[cMeiYeTiShu].value1 = 20.0;
        SaveSet();
        test::closeBank();
        db::Database db;
        db.open(bank.path());
        db::Transaction t(db);
        for (int k = 1; k <= 45; ++k)
            db.execute(QStringLiteral("insert into timu (题号, 题型) values (?, '选择题')"), {k});
        t.commit();
        db.close();
        w.resize(800, 600);
        w.show();
    }
    void TearDown() override { test::closeBank(); }

    qint64 firstRowId() { return w.GridQuestionId(1); }

    test::FixtureStoreBank bank;
    ui::ScriptedMessageBoxes boxes;
    Formmain w{ProgramBank(), ProgramPaper(), false};
};

TEST_F(PreviewOrder, TheGridIsFilledFirstAndTheNewestChangeIsPreviewed)
{
    w.Form_Load(bank.path());
    EXPECT_EQ(test::gridColumn(*w.MSFlexGrid1).value(0), QStringLiteral("1"));
    EXPECT_EQ(w.PreviewFetch.id, 0); // not before the event loop has run
    QCoreApplication::processEvents();
    EXPECT_EQ(w.PreviewFetch.id, 1);

    // Two page changes before the event loop runs: the grid shows the last page at once, and only
    // its first question is previewed.
    for (int page : {1, 2}) {
        w.Combo2->setCurrentIndex(page);
        w.Combo2_Click();
    }
    EXPECT_EQ(firstRowId(), 41);
    EXPECT_EQ(w.PreviewFetch.id, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.PreviewFetch.id, 41);

    // A tree click then a page change: the page wins.
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    w.Combo2->setCurrentIndex(1);
    w.Combo2_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.PreviewFetch.id, 21);
    EXPECT_EQ(w.SelGridRow, 1);

    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace

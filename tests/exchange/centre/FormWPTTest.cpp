// The projection centre without the office: the tree per showing and per bank, the set's rows,
// moves within an edition, deleting sets, and the export of the grid as it stands.
#include "core/bank/OpenBank.h"
#include "exchange/FormWPT.h"
#include "exchange/SetExport.h"

#include "centre/CentreFixture.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/store/Document.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::exchange;
using test::kSetOne;
using test::kSetTwo;
using ui::Answer;

namespace {

class Centre : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(b.build());
        ProgramPaper().CurWPTName.clear();
        w.showCentre();
    }
    void TearDown() override
    {
        ProgramPaper().CurWPTName.clear();
        test::closeBank();
    }

    QStringList treeNames() const
    {
        QStringList names;
        QTreeWidgetItem* root = w.TreeView1->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    }
    QTreeWidgetItem* node(const QString& name) const
    {
        QTreeWidgetItem* root = w.TreeView1->topLevelItem(0);
        if (name == kSetsRoot)
            return root;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == name)
                return root->child(i);
        return nullptr;
    }
    void clickSet(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem* n = node(name);
        ASSERT_NE(n, nullptr) << qPrintable(name);
        w.TreeView1->setCurrentItem(n);
        w.TreeView1_MouseUp(button);
    }
    void select(int top, int bottom)
    {
        w.MSFlexGrid1->setRow(top);
        w.MSFlexGrid1->setRowSel(bottom);
        w.MSFlexGrid1_MouseUp();
    }
    // The 库编号 column of the data rows, and the running numbers.
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (int r = 1; r < w.MSFlexGrid1->rows(); ++r) {
            out << w.MSFlexGrid1->textMatrix(r, 1).toLongLong();
            EXPECT_EQ(w.MSFlexGrid1->textMatrix(r, 0), QString::number(r));
        }
        return out;
    }

    test::CentreBank b;
    FormWPT w{ProgramBank(), ProgramPaper(), FormWPT::Panes::None};
};

TEST_F(Centre, TheTreeIsRebuiltAtEachShowingAndForAnotherBank)
{
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), QStringLiteral("投影片"));
    EXPECT_EQ(treeNames(), (QStringList{kSetTwo, kSetOne})); // pinyin: er before yi
    clickSet(kSetOne);
    select(2, 2);

    CreateSlideSet(ProgramBank().DBCn, QStringLiteral("三课"), {}, {}, {});
    w.showCentre();
    EXPECT_EQ(treeNames(), (QStringList{kSetTwo, QStringLiteral("三课"), kSetOne}));
    // Same bank: grid and selection kept.
    EXPECT_EQ(w.MSFlexGrid1->rows(), 6);
    EXPECT_EQ(w.CurRow, 2);

    // Another bank: its sets, an empty grid.
    test::closeBank();
    test::FixtureStoreBank other(test::StoreFilesShape{});
    ASSERT_TRUE(other.open());
    CreateSlideSet(ProgramBank().DBCn, QStringLiteral("别库的课"), {}, {}, {});
    w.showCentre();
    EXPECT_EQ(treeNames(), QStringList{QStringLiteral("别库的课")});
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
    EXPECT_EQ(w.ShownSet, QString());
}

TEST_F(Centre, ASetShowsItsRowsInTheOrderAddedAndAGoneQuestionByNumber)
{
    clickSet(kSetOne);
    EXPECT_EQ(w.MSFlexGrid1->cols(), 34);
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(0, 1), QStringLiteral("库编号"));
    EXPECT_EQ(ids(), (QList<qint64>{b.q[0], b.q[1], b.q[2], b.q[3], b.gone}));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, 2), QStringLiteral("人教版"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, 8), QStringLiteral("乙题"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, 9), QStringLiteral("乙答"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(5, 8), QStringLiteral("题目已被删除！"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(5, 2), QString());
    for (int c : {0, 1, 2, 3, 4, 7, 8, 10, 12})
        EXPECT_GT(w.MSFlexGrid1->colWidth(c), 0) << c;
    for (int c : {5, 6, 9, 11, 13, 29, 33})
        EXPECT_EQ(w.MSFlexGrid1->colWidth(c), 0) << c;

    // The root shows a set of that name: none.
    clickSet(kSetsRoot);
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
    clickSet(kSetTwo);
    EXPECT_EQ(ids(), QList<qint64>{b.q[1]});
}

TEST_F(Centre, RowsMoveOnlyWithinAnEditionAndAShowingRestoresTheStoredOrder)
{
    const qint64 A = b.q[0], B = b.q[1], C = b.q[2], D = b.q[3], G = b.gone;
    const struct {
        const char* what;
        int top, bottom;
        bool up;
        QList<qint64> order;
    } cases[] = {
        {"first row up", 1, 1, true, {A, B, C, D, G}},
        {"second row up", 2, 2, true, {B, A, C, D, G}},
        {"block down", 1, 2, false, {A, B, C, D, G}}, // 北师大版 below
        {"into another edition", 4, 4, true, {A, B, C, D, G}},
        {"last row down", 5, 5, false, {A, B, C, D, G}},
        {"first row down", 1, 1, false, {B, A, C, D, G}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickSet(kSetOne);
        select(c.top, c.bottom);
        if (c.up)
            w.Command9_Click();
        else
            w.Command10_Click();
        EXPECT_EQ(ids(), c.order);
    }
    // The selection follows a moved block, so a second move goes on with it.
    clickSet(kSetOne);
    select(2, 2);
    w.Command9_Click();
    w.Command10_Click();
    w.Command10_Click();
    EXPECT_EQ(ids(), (QList<qint64>{A, B, C, D, G}));
    EXPECT_EQ(w.SelTop, 2);
}

TEST_F(Centre, DeletingASetOrAllAsksAndClearsWhatShowedThem)
{
    clickSet(kSetOne);
    ProgramPaper().CurWPTName = QStringLiteral("一课");
    {
        ui::ScriptedMessageBoxes boxes({Answer::Cancel});
        clickSet(kSetOne, Qt::RightButton);
        EXPECT_EQ(w.mDelWpt->text(), QStringLiteral("删除幻灯片"));
        w.mtc2->hide();
        w.mDelWpt_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("确实要删除幻灯片 一课 吗？"));
    }
    EXPECT_EQ(treeNames(), (QStringList{kSetTwo, kSetOne}));
    {
        ui::ScriptedMessageBoxes boxes({Answer::Ok});
        w.mDelWpt_Click();
    }
    EXPECT_EQ(treeNames(), QStringList{kSetTwo});
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 投影片 where 幻灯片名=?"), {kSetOne}).toInt(), 0);
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
    EXPECT_TRUE(ProgramPaper().CurWPTName.isEmpty());

    clickSet(kSetTwo);
    ProgramPaper().CurWPTName = kSetTwo;
    {
        ui::ScriptedMessageBoxes boxes({Answer::Ok});
        clickSet(kSetsRoot, Qt::RightButton);
        EXPECT_EQ(w.mDelWpt->text(), QStringLiteral("删除所有幻灯片"));
        w.mtc2->hide();
        w.mDelWpt_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("确实要删除所有幻灯片吗？"));
    }
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 投影片")).toInt(), 0);
    EXPECT_TRUE(treeNames().isEmpty());
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
    EXPECT_TRUE(ProgramPaper().CurWPTName.isEmpty());
}

TEST_F(Centre, ExportWritesTheGridAsItStandsWithoutTheGoneQuestion)
{
    const QString templateFile = QDir(QString::fromLocal8Bit(qgetenv("QUOR_DATA_DIR"))).filePath(qvty::kTemplateFile);
    AppDir = QFileInfo(templateFile).absolutePath() + QLatin1Char('/');
    clickSet(kSetOne);
    select(2, 2);
    w.Command9_Click(); // B A C D gone

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("一课.QVTY"));
    {
        ScriptedFileChooser files({path});
        ui::ScriptedMessageBoxes boxes;
        w.Command3_Click();
    }
    qvty::Document doc;
    doc.openReadOnly(path);
    QStringList texts;
    for (const qvty::ListRow& r : doc.list())
        texts << QString::number(r.xh) + r.tmwb;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("1乙题"), QStringLiteral("2甲题"), QStringLiteral("3丙题"),
                                  QStringLiteral("4丁题")}));
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, b.q[1], QStringLiteral("test")));
    EXPECT_EQ(doc.blob(doc.idOfXh(1), qvty::Blob::Question), ReadWholeFile(f.tiFile));
}

TEST_F(Centre, AfterTheBankChangedTheGridIsNotExportedFromTheNewBank)
{
    clickSet(kSetOne);
    // Closed meanwhile: the window learns of the change only at its next command.
    w.close();
    test::closeBank();
    test::FixtureStoreBank other;
    ASSERT_TRUE(other.open());
    ScriptedFileChooser files; // no dialog may open
    ui::ScriptedMessageBoxes boxes;
    w.Command3_Click();
    EXPECT_TRUE(files.requests().isEmpty());
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
}

// Shown across 打开题库 or the bank's close, the centre shows nothing of the old bank: the new
// bank's sets, or none, and no set to export.
TEST_F(Centre, WhileShownItFollowsTheBank)
{
    for (const bool another : {true, false}) {
        SCOPED_TRACE(another ? "another bank" : "the bank closed");
        ASSERT_TRUE(b.bank.open());
        w.showCentre();
        clickSet(kSetOne);
        select(2, 2);
        ASSERT_EQ(w.MSFlexGrid1->rows(), 6);
        test::FixtureStoreBank other;
        if (another)
            ASSERT_TRUE(other.open());
        else
            CloseDB(ProgramBank());
        EXPECT_TRUE(treeNames().isEmpty());
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), another ? 1 : 0);
        EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
        EXPECT_EQ(w.ShownSet, QString());
        EXPECT_EQ(w.ShownId, 0);
        if (!another) {
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            ScriptedFileChooser files; // no dialog may open
            w.Command3_Click();
            EXPECT_TRUE(files.requests().isEmpty());
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, kNoOpenBank);
        }
    }
}

} // namespace

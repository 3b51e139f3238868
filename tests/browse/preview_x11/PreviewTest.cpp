// The main window's preview pane on a real X server: the question of the selected grid row,
// fetched from the content store, shown in the embedded office view.
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QCoreApplication>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using test::storeDoc;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class BrowsePreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.open());
        DFTSet[cXianShiDaAn].value1 = 0;
        DFTSet[cZiDongSuoFang].value1 = 0;
        DFTSet[cMeiYeTiShu].value1 = 50;
        withDocs = bank.addRow(QStringLiteral("timu"));
        storeDoc(withDocs, QStringLiteral("ti"), QStringLiteral("甲题的题干"));
        storeDoc(withDocs, QStringLiteral("da"), QStringLiteral("甲题的解答"));
        withText = bank.addRow(QStringLiteral("timu"), QStringLiteral("乙题的答案文本"));
        storeDoc(withText, QStringLiteral("ti"), QStringLiteral("乙题的题干"));
        damaged = bank.addRow(QStringLiteral("timu"));
        storeDoc(damaged, QStringLiteral("ti"), QStringLiteral("丙题的题干"));
        // The last stored document loses its tail: its fetch fails.
        QFile bin(bank.file(QStringLiteral("dat1.bin")));
        ASSERT_TRUE(bin.resize(bin.size() - 200));

        w.resize(1000, 700);
        w.show();
        w.DocPreview = new office::DocPane(w.PictureDoc);
        w.DocPreview->setGeometry(w.PictureDoc->rect());
        w.DocPreview->show();
        w.DocPreview->newDocument();
        w.MSFlexGrid1->setRows(4);
        w.MSFlexGrid1->setCols(29);
        const qint64 ids[] = {withDocs, withText, damaged};
        for (int r = 1; r <= 3; ++r)
            w.MSFlexGrid1->setTextMatrix(r, 0, QString::number(ids[r - 1]));
    }

    QString shown(int row)
    {
        w.SelGridRow = row;
        w.XianShiTi();
        return w.DocPreview->documentText();
    }

    test::FixtureStoreBank bank;
    ui::ScriptedMessageBoxes boxes; // no box may show
    Formmain w{ProgramBank(), ProgramPaper(), true};
    qint64 withDocs = 0, withText = 0, damaged = 0;
};

TEST_F(BrowsePreview, ShowsTheQuestionOfTheSelectedRow)
{
    EXPECT_EQ(shown(1).trimmed(), QStringLiteral("甲题的题干"));
    EXPECT_EQ(w.PreviewFetch.id, withDocs);
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存题目"));
    EXPECT_EQ(w.PreviewShows, Formmain::PreviewContent::Question);
    EXPECT_EQ(shown(2).trimmed(), QStringLiteral("乙题的题干"));

    // The row already shown, the header row and a row past the last leave the pane alone.
    w.DocPreview->document().setText(QStringLiteral("改过的内容"));
    for (int row : {2, 0, 4})
        EXPECT_EQ(shown(row).trimmed(), QStringLiteral("改过的内容")) << row;
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(BrowsePreview, ShowsTheAnswerAfterTheQuestionWhenAsked)
{
    DFTSet[cXianShiDaAn].value1 = 1;
    // An answer document goes in after the question, headed "答案：".
    EXPECT_EQ(shown(1).trimmed(), QStringLiteral("甲题的题干\n答案：甲题的解答"));
    EXPECT_EQ(w.Command15->text(), QStringLiteral("保存修改"));
    EXPECT_EQ(w.PreviewShows, Formmain::PreviewContent::QuestionAndAnswer);
    // A plain answer text becomes the last paragraph.
    EXPECT_EQ(shown(2).trimmed(), QStringLiteral("乙题的题干\n答案：乙题的答案文本"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(BrowsePreview, AFailedFetchShowsItsTextOnceInThePane)
{
    shown(1);
    EXPECT_EQ(shown(3).trimmed(), QStringLiteral("超出文件尾，打开文件失败！"));
    EXPECT_EQ(w.PreviewShows, Formmain::PreviewContent::Failure);
    EXPECT_EQ(w.PreviewFetch.id, damaged);
    // No box at all; selecting the row again neither fetches nor redraws.
    EXPECT_TRUE(boxes.shown().isEmpty());
    w.DocPreview->document().setText(QString());
    EXPECT_EQ(shown(3).trimmed(), QString());
    // The next question replaces the failure text.
    EXPECT_EQ(shown(2).trimmed(), QStringLiteral("乙题的题干"));
}

TEST_F(BrowsePreview, AChapterTreeClickBlanksThePaneBeforeTheList)
{
    ProgramBank().BankName = QStringLiteral("测试题库");
    w.ShowTreeZJ();
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0)); // the bank node: every question
    w.TreeView1_MouseUp(1, 0, 0, 0);
    QCoreApplication::processEvents(); // the preview follows the painted grid
    EXPECT_EQ(w.DocPreview->documentText().trimmed(), QStringLiteral("甲题的题干"));
    // The list's first question is shown again, although it was the question shown before.
    w.DocPreview->document().setText(QStringLiteral("改过的内容"));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    QCoreApplication::processEvents(); // the preview follows the painted grid
    EXPECT_EQ(w.DocPreview->documentText().trimmed(), QStringLiteral("甲题的题干"));
    // A list without questions leaves the pane blank.
    w.Combo1->addItem(QStringLiteral("作文"));
    w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("作文")));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    QCoreApplication::processEvents(); // the preview follows the painted grid
    EXPECT_EQ(ProgramBank().rsList.recordCount(), 0);
    EXPECT_EQ(w.DocPreview->documentText().trimmed(), QString());
    EXPECT_EQ(w.PreviewShows, Formmain::PreviewContent::Nothing);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(BrowsePreview, ZoomFollowsThePaneWidthWhenAsked)
{
    shown(1);
    DFTSet[cZiDongSuoFang].value1 = 1;
    w.PictureDoc->resize(600, 300);
    w.SetDocRec();
    // Twips as the office counts them on this screen: 9,000 at 96 dpi give 90 %, Xvfb's 100 dpi 86 %.
    const double twips = 600 * w.DocPreview->twipsPerPixel();
    EXPECT_EQ(w.DocPreview->zoom(), int(std::nearbyint(twips / 100))) << twips;
    DFTSet[cZiDongSuoFang].value1 = 0;
    w.SetDocRec();
    EXPECT_EQ(w.DocPreview->zoom(), 100);
}

} // namespace

// 退出 (and the main window's ✕) ask about the unsaved edits of every window of the program, shown or closed:
// the paper in 自动录入新题's document window in its own words, the panes of a closed 投影中心 in the main
// window's one list. 取消 keeps the program with nothing lost; nothing typed, or a key typed and undone,
// nothing asked.
#include "browse/Formmain.h"

#include "centre/CentreFixture.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTK.h"
#include "exchange/FormWPT.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using test::storeDoc;
using test::storedText;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class QuitAsks : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(b.build());
        storeDoc(b.q[0], QStringLiteral("ti"), QStringLiteral("集合题干"));
        storeDoc(b.q[0], QStringLiteral("da"), QStringLiteral("集合解答"));
        w.show();
        import = new entry::FormDRSJ(ProgramBank());
        import->show();
        ASSERT_TRUE(test::waitFor([&] { return import->pane().hasDocument(); }));
        centre = std::make_unique<exchange::FormWPT>(ProgramBank(), ProgramPaper(), exchange::FormWPT::Panes::Embedded);
        centre->resize(1100, 760);
        test::showSet(*centre, test::kSetOne);
        centre->MSFlexGrid1->setRow(1);
        centre->MSFlexGrid1->setRowSel(1);
        centre->MSFlexGrid1_MouseUp();
        ASSERT_EQ(centre->DocWPTDa.text().trimmed(), QStringLiteral("集合解答"));
    }
    void TearDown() override
    {
        // The document window outlives its import window, as in the program: it goes here, with its edit.
        if (import) {
            entry::ImportDocWindow* paper = &import->docWindow();
            delete import.data();
            delete paper;
        }
        centre.reset();
        // The entry window is made once: it goes back to one empty row, hidden.
        if (entry::FormLRTK* entry = entry::FormLRTK::existing(); entry && entry->isVisible()) {
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            entry->close();
        }
        test::closeBank();
    }

    // 退出 as the teacher answers it: true when the program would end.
    bool quit(Answer a)
    {
        // The window's ✕ where it stays: its close ends nothing then.
        if (a == Answer::Cancel) {
            w.close();
            return !w.isVisible();
        }
        return w.ExitWord();
    }

    test::CentreBank b;
    Formmain w{ProgramBank(), ProgramPaper(), false};
    QPointer<entry::FormDRSJ> import;
    std::unique_ptr<exchange::FormWPT> centre;
};

TEST_F(QuitAsks, NothingTypedNothingAsked)
{
    ui::ScriptedMessageBoxes none;
    EXPECT_TRUE(w.ExitWord());
    EXPECT_TRUE(none.shown().isEmpty());
}

// The import's paper edited: the paper window's own question, as its ✕ asks it.
TEST_F(QuitAsks, TheImportPaperEditedIsAskedAboutInItsOwnWords)
{
    import->pane().document().setText(QStringLiteral("老师改过的试卷"));
    for (const Answer a : {Answer::Cancel, Answer::No}) {
        SCOPED_TRACE(a == Answer::Cancel ? "取消" : "不保存");
        ui::ScriptedMessageBoxes boxes{a};
        EXPECT_EQ(quit(a), a == Answer::No);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("是否保存对文档“导入试卷”所作的修改？"));
        EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::SaveDiscardCancel);
        EXPECT_TRUE(import->docWindow().isVisible());
        EXPECT_EQ(import->pane().document().text().trimmed(), QStringLiteral("老师改过的试卷"));
    }
}

// 录入题目 (手动录入新题) with a question typed and not stored: the entry window's own close question.
TEST_F(QuitAsks, AnEntryRowNotStoredIsAskedAboutAsTheEntryWindowsCloseAsks)
{
    ProgramBank().FieldNames =
        ProgramBank().DBCn.columns(QStringLiteral("timu")); // as the main window's load sets them
    entry::FormLRTK::showWindow(ProgramBank());
    entry::FormLRTK* entry = entry::FormLRTK::existing();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return entry->hwndLRTi && entry->hwndLRTi->hasDocument(); }));
    entry->hwndLRTi->document().setText(QStringLiteral("手动录入的题"));
    for (const Answer a : {Answer::Cancel, Answer::Ok}) {
        SCOPED_TRACE(a == Answer::Cancel ? "取消" : "确定");
        ui::ScriptedMessageBoxes boxes{a};
        EXPECT_EQ(quit(a), a == Answer::Ok);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, entry::kNotStoredQuestion);
        EXPECT_TRUE(entry->isVisible());
        EXPECT_EQ(entry->hwndLRTi->document().text().trimmed(), QStringLiteral("手动录入的题"));
    }
}

// 投影中心 closed with its answer pane edited: closing only hid it, and the edit is named in the one list;
// 保存 stores it into the question the pane shows.
TEST_F(QuitAsks, AClosedProjectionCentreHoldingAnEditIsAskedAbout)
{
    centre->DocWPTDa.setText(QStringLiteral("改过的集合解答"));
    centre->close();
    ASSERT_FALSE(centre->isVisible());
    const QString asked = ui::kUnsavedDocuments + QStringLiteral("\n\n投影中心中的答案（库编号 %1）").arg(b.q[0]);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        EXPECT_FALSE(quit(Answer::Cancel));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, asked);
        EXPECT_EQ(storedText(b.q[0], QStringLiteral("da")), QStringLiteral("集合解答"));
    }
    ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Ok}; // 保存, then the store's confirmation
    EXPECT_TRUE(quit(Answer::Yes));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, asked);
    EXPECT_EQ(boxes.shown()[1].text, SavedDocMessage(b.q[0], QStringLiteral("da")));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("da")), QStringLiteral("改过的集合解答"));
    EXPECT_EQ(storedText(b.q[0], QStringLiteral("ti")), QStringLiteral("集合题干"));
}

// A key typed into 投影中心's answer pane and taken back with Ctrl+Z leaves the pane as the bank holds it:
// nothing is asked. A key typed then and kept is.
TEST_F(QuitAsks, AnEditUndoneInAPaneIsNotAskedAbout)
{
    ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
    const auto answer = [&] { return centre->DocWPTDa.text(); };
    ASSERT_TRUE(test::clickInto(*centre->hWndDa));
    ASSERT_TRUE(test::undoThenTypeAndUndo(answer, 0));
    {
        ui::ScriptedMessageBoxes none;
        EXPECT_TRUE(ui::AtQuit::settle(QStringLiteral("Quit")));
        EXPECT_TRUE(none.shown().isEmpty());
    }
    test::xdotool({"type", "--delay", "30", "k"});
    ASSERT_TRUE(test::waitFor([&] { return answer().contains(QLatin1Char('k')); })) << answer().toStdString();
    ui::ScriptedMessageBoxes boxes{Answer::Cancel};
    EXPECT_FALSE(ui::AtQuit::settle(QStringLiteral("Quit")));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              ui::kUnsavedDocuments + QStringLiteral("\n\n投影中心中的答案（库编号 %1）").arg(b.q[0]));
}

} // namespace

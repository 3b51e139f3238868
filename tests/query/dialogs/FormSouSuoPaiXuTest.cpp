// The sort-order dialog: the stored keys, the order clause and the settings file.
#include "DialogsFixture.h"

#include "core/bank/OpenBank.h"
#include "query/FormSouSuoPaiXu.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace quor;
using test::ProgramBank;
using quor::test::DialogsTest;
using ui::ScriptedMessageBoxes;

namespace {

class SortDialogTest : public DialogsTest {
protected:
    void TearDown() override
    {
        delete FormSouSuoPaiXu::instance();
        DialogsTest::TearDown();
    }
    static FormSouSuoPaiXu& open() { return *FormSouSuoPaiXu::showDialog(ProgramBank(), nullptr); }
    // Closes the dialog and leaves reopening to the caller. The deletion is deferred and delivered
    // here by hand, as the test runs no event loop; after that instance() is null.
    static void closeAndReopenLater(FormSouSuoPaiXu& dlg)
    {
        dlg.Command1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What a row shows: its key text and direction text.
    static std::pair<QString, QString> row(const FormSouSuoPaiXu& dlg, int i)
    {
        return {dlg.Combo1[size_t(i)]->currentText(), dlg.Combo2[size_t(i)]->currentText()};
    }
};

// Shown by a key row whose index is -1.
const QString kNoKey = QStringLiteral("请选择项目");
const QString kUp = QStringLiteral("升序");
const QString kDown = QStringLiteral("降序");

TEST_F(SortDialogTest, OpensWithTheStoredDefaultOrder)
{
    FormSouSuoPaiXu& dlg = open();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("排序设置"));
    EXPECT_FALSE(dlg.isModal());
    // Column 6 is the default key. The rows without a key show 升序 although the defaults store -1
    // as their direction.
    EXPECT_EQ(row(dlg, 0), std::make_pair(QStringLiteral("题型"), kUp));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(row(dlg, i), std::make_pair(kNoKey, kUp)) << i;
    // Key lists hold columns 0 to 26 by position.
    ASSERT_EQ(dlg.Combo1[3]->count(), 27);
    EXPECT_EQ(dlg.Combo1[3]->itemText(26), QStringLiteral("自定义3"));
    EXPECT_EQ(dlg.Combo2[2]->count(), 2);
    EXPECT_EQ(dlg.Combo2[2]->itemText(1), kDown);
}

TEST_F(SortDialogTest, OkStoresKeysOrderClauseAndFile)
{
    struct Case {
        const char* name;
        std::function<void(FormSouSuoPaiXu&)> choose;
        QString keys, directions, orderBy;
        std::pair<QString, QString> firstRowAfterReopen;
    };
    const Case cases[] = {
        {"题号 descending alone",
         [](FormSouSuoPaiXu& d) {
             // The list position is the column number, so 4 is 题号.
             d.Combo1[0]->setCurrentIndex(4);
             d.Combo2[0]->setCurrentIndex(1);
         },
         "4,-1,-1,-1", "1,0,0,0", QStringLiteral(" Order By +题号 desc"), {QStringLiteral("题号"), kDown}},
        {"a row without key between two keys is skipped",
         [](FormSouSuoPaiXu& d) {
             // Row 0 keeps the default 题型 and row 1 stays empty. The clause joins rows 0 and 2
             // directly, while the stored text keeps the -1 between them and so the position of
             // the rows.
             d.Combo1[2]->setCurrentIndex(2);
             d.Combo2[2]->setCurrentIndex(1);
         },
         "6,-1,2,-1", "0,0,1,0", QStringLiteral(" Order By +题型 COLLATE zh ASC,+章 COLLATE zh desc"), {QStringLiteral("题型"), kUp}},
        {"column 0 as first key",
         [](FormSouSuoPaiXu& d) { d.Combo1[0]->setCurrentIndex(0); },
         "0,-1,-1,-1", "0,0,0,0", QStringLiteral(" Order By +库编号 ASC"), {QStringLiteral("库编号"), kUp}},
        {"no key at all gives no clause",
         [](FormSouSuoPaiXu& d) { d.Combo1[0]->setCurrentIndex(-1); },
         "-1,-1,-1,-1", "0,0,0,0", QString(), {kNoKey, kUp}},
        {"typed text chooses no key, even a column's name",
         [](FormSouSuoPaiXu& d) {
             // Selected first, so that the typed text replaces the old one. 题号 goes in as the text
             // of a single key event, since keyClicks is made for Latin characters.
             d.Combo1[0]->lineEdit()->selectAll();
             QTest::sendKeyEvent(QTest::Click, d.Combo1[0]->lineEdit(), Qt::Key_unknown, QStringLiteral("题号"), {});
             d.Combo2[1]->lineEdit()->selectAll();
             QTest::keyClicks(d.Combo2[1]->lineEdit(), QStringLiteral("x"));
         },
         "-1,-1,-1,-1", "0,-1,0,0", QString(), {kNoKey, kUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A marker that must disappear: without a key the clause is set to empty rather than left
        // alone.
        ProgramBank().OrderBySQL = QStringLiteral("unchanged");
        FormSouSuoPaiXu& dlg = open();
        c.choose(dlg);
        ScriptedMessageBoxes none;
        dlg.Command2->click();
        EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value1), c.keys);
        EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value2), c.directions);
        EXPECT_EQ(ProgramBank().OrderBySQL, c.orderBy);
        EXPECT_EQ(settingsLine(41), ("41/" + c.keys + "/" + c.directions).toUtf8());
        EXPECT_TRUE(dlg.isVisible()); // 确定 leaves the dialog open

        // 取消 keeps what 确定 stored; the next opening shows it.
        closeAndReopenLater(dlg);
        // Had the old dialog survived, the next opening would show its edits and not the stored
        // values.
        ASSERT_EQ(FormSouSuoPaiXu::instance(), nullptr);
        EXPECT_EQ(row(open(), 0), c.firstRowAfterReopen);
        EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value1), c.keys);

        // The file carries it into the next run.
        DFTSet = {};
        LoadSetFile();
        EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value1), c.keys);
        EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value2), c.directions);
        // SetUp does not close the dialog, so a leftover would be brought forward in the next case
        // with the previous choices.
        delete FormSouSuoPaiXu::instance();
    }
}

TEST_F(SortDialogTest, OneDialogAtATimeAndCancelStoresNothing)
{
    FormSouSuoPaiXu& first = open();
    first.Combo1[1]->setCurrentIndex(3);
    // A second opening (from a query window) brings the same dialog forward, with its edits.
    EXPECT_EQ(&open(), &first);
    EXPECT_EQ(first.Combo1[1]->currentText(), QStringLiteral("节"));

    const QByteArray file = settingsFile();
    closeAndReopenLater(first);
    EXPECT_EQ(FormSouSuoPaiXu::instance(), nullptr);
    EXPECT_EQ(settingsFile(), file);
    // The choice of column 3 went away with the dialog; table and file still hold the default
    // order.
    EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value1), QStringLiteral("6,-1,-1,-1"));
    EXPECT_EQ(row(open(), 1), std::make_pair(kNoKey, kUp));

    // Esc closes it as 取消 does.
    QTest::keyClick(FormSouSuoPaiXu::instance(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormSouSuoPaiXu::instance(), nullptr);
}

TEST_F(SortDialogTest, StoredPartsThatAreNoPositionLeaveTheRowEmpty)
{
    // x is no number, -1 means no key and the fourth part is missing; these three rows stay empty.
    // Directions are read apart from the keys: row 0 shows 降序 without a key, and the two missing
    // ones become 升序.
    DFTSet[cSouSuoPaiXu] = {QStringLiteral("x,3,-1"), QStringLiteral("1,1")};
    FormSouSuoPaiXu& dlg = open();
    EXPECT_EQ(row(dlg, 0), std::make_pair(kNoKey, kDown));
    EXPECT_EQ(row(dlg, 1), std::make_pair(QStringLiteral("节"), kDown));
    EXPECT_EQ(row(dlg, 2), std::make_pair(kNoKey, kUp));
    EXPECT_EQ(row(dlg, 3), std::make_pair(kNoKey, kUp));
}

} // namespace

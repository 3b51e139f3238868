// The display-settings dialog: loading, grid editing, checks, the sample and storing.
#include "DialogsFixture.h"

#include "platform/ui/Twips.h"
#include "query/FormSZ.h"
#include "support/ProgramBank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

using namespace quor;
using test::ProgramBank;
using quor::test::clickInGrid;
using quor::test::dragInGrid;
using ui::Answer;
using ui::FlexGrid;
using ui::ScriptedMessageBoxes;

namespace {

// Drives the settings dialog through its own controls and checks the places where a setting lives:
// what the dialog shows, the table DFTSet in memory and the settings file. Opening the dialog
// reads DFTSet; 应用 and 确定 store the controls and call the settingsApplied hook, which the fixture
// counts. 默认设置 stores the defaults at once and leaves the hook alone. A line of the file reads
// index/value1/value2, so a row height of 600 without wrapping is 29/600/0. A hidden column is 否
// behind spaces, and the number of spaces tells the defaults' text from the dialog's own.
const QString kHidden = QStringLiteral("     否");
const QString X20(20, u'X');

// Keeps one dialog at a time and records what the main window would see: how often it was told of
// new settings, and the file as it stood at that moment.
class SettingsDialogTest : public test::DialogsTest {
protected:
    void SetUp() override
    {
        // Has to come first, as the base clears the query links and would drop a hook set before
        // it.
        DialogsTest::SetUp();
        queryLinks().settingsApplied = [this] {
            ++applied;
            fileWhenApplied = settingsFile();
        };
    }
    // The new dialog reads DFTSet as it stands now, so a test sets its stored values first. The
    // assignment destroys the earlier dialog, and references from an earlier open() dangle from
    // then on.
    FormSZ& open()
    {
        dlg = std::make_unique<FormSZ>(ProgramBank());
        dlg->show();
        QApplication::processEvents();
        return *dlg;
    }
    FlexGrid& grid() { return *dlg->MSFlexGrid1; }
    // The width editor counts as put away when it sits far to the left of the dialog; its position
    // is tested, not its visibility.
    bool editorParked() const { return dlg->Text1->x() == ui::twipsToPx(-100000); }
    // The dialog pads 否 with one space per full 120 twips of column 0: 1300 twips would give 10
    // spaces, where the defaults have five.
    QString spaced() { return QString(grid().colWidth(0) / 120, u' ') + QStringLiteral("否"); }
    // Shown flags of rows from..to: 是, 否 as the dialog writes it, - as the defaults store it.
    QString flags(int from, int to)
    {
        // The two forms of 否 can be told apart only while column 0 is not 600 to 719 twips wide,
        // where both have five spaces. Other text passes unchanged and so shows up in a failing
        // comparison.
        QStringList out;
        for (int r = from; r <= to; ++r) {
            const QString t = grid().textMatrix(r, 1);
            out << (t == QStringLiteral("是") ? QStringLiteral("是") : t == spaced() ? QStringLiteral("否")
                                                                    : t == kHidden ? QStringLiteral("-") : t);
        }
        return out.join(u' ');
    }

    std::unique_ptr<FormSZ> dlg;
    int applied = 0;
    QByteArray fileWhenApplied;
};

// The preview switches, page size and insertion options as the defaults show them.
void expectDefaultSwitchesAndOptions(const FormSZ& d)
{
    EXPECT_TRUE(d.CheckZDSF->isChecked());
    EXPECT_TRUE(d.CheckTHXSDA->isChecked());
    EXPECT_FALSE(d.CheckDocMenu->isChecked());
    EXPECT_EQ(d.TextMYTS->text(), QStringLiteral("500"));
    EXPECT_TRUE(d.OptionCRTH[0]->isChecked());
    EXPECT_EQ(d.TextCSZ->text(), QStringLiteral("1"));
    EXPECT_EQ(d.TextTHBZ->text(), QStringLiteral("***"));
    EXPECT_TRUE(d.OptionPB[0]->isChecked());
    EXPECT_TRUE(d.OptionTMXX[0]->isChecked());
    // The first two lists stand on columns 17 and 1, with 列 in front from the fixture's gridHeader
    // hook. A list without a choice has index -1 and shows 请选择项目.
    EXPECT_EQ(d.Combo1[0]->currentText(), QStringLiteral("列最后引用"));
    EXPECT_EQ(d.Combo1[1]->currentText(), QStringLiteral("列教材版本"));
    EXPECT_EQ(d.Combo1[2]->currentIndex(), -1);
    EXPECT_EQ(d.Combo1[3]->currentText(), QStringLiteral("请选择项目"));
}

TEST_F(SettingsDialogTest, LoadsTheStoredSettings)
{
    FormSZ& d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("显示设置"));
    EXPECT_TRUE(d.isModal());
    FlexGrid& g = grid();
    // A header and entries 0 to 26; the last two of the 29 field names get no row.
    ASSERT_EQ(g.rows(), 28);
    ASSERT_EQ(g.cols(), 4);
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("列名称"));
    EXPECT_EQ(g.textMatrix(0, 2), QStringLiteral("列宽（缇）"));
    EXPECT_EQ(g.colWidth(0), qRound((ui::pxToTwips(g.width()) - 300) / 3.0));
    EXPECT_EQ(g.colWidth(2), g.colWidth(0));
    EXPECT_EQ(g.colWidth(3), 0);
    // Row i is entry i - 1, captioned as the main grid's header.
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("列库编号"));
    EXPECT_EQ(g.textMatrix(1, 1), QStringLiteral("是"));
    EXPECT_EQ(g.textMatrix(1, 2), QStringLiteral("750"));
    EXPECT_EQ(g.textMatrix(2, 1), kHidden);
    EXPECT_EQ(g.textMatrix(2, 2), QString());
    EXPECT_EQ(g.textMatrix(27, 0), QStringLiteral("列自定义3"));
    // Column 3 has width 0 and carries the entry's index, here 26 for row 27.
    EXPECT_EQ(g.textMatrix(27, 3), QStringLiteral("26"));
    EXPECT_TRUE(editorParked());

    EXPECT_EQ(d.TextHG->text(), QStringLiteral("900"));
    EXPECT_TRUE(d.CheckDuoHang->isChecked());
    EXPECT_EQ(d.TextZH->text(), QStringLiteral("10"));
    EXPECT_EQ(d.ComboFont->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(d.ComboFont->count(), 7);
    EXPECT_TRUE(d.Check1->isChecked());
    expectDefaultSwitchesAndOptions(d);
}

TEST_F(SettingsDialogTest, StoredValuesThatDoNotReadShowTheirDefaultsWithoutABox)
{
    // The two values of an entry are judged apart: 600 reads and stays, while x falls back to the
    // default, a ticked box.
    DFTSet[cHangGao] = {QStringLiteral("600"), QStringLiteral("x")};
    DFTSet[cZiHao] = {QStringLiteral("9"), QStringLiteral("Noto Sans")};
    DFTSet[cZiDongSuoFang].value1 = QStringLiteral("abc");
    DFTSet[cXianShiDaAn] = {QString(), QStringLiteral("7")};
    // Zero is a number but lies below the lowest page size, 1, so 500 is shown.
    DFTSet[cMeiYeTiShu].value1 = 0.0;
    // The three numbering choices are stored as 1 to 3, so 9 falls back to the first. Without a
    // comma there is no start and fallback to split, and 1 and *** appear.
    DFTSet[cChaRuTiHao] = {9.0, QStringLiteral("nocomma")};
    DFTSet[cTiMuDanAnPaiBan].value1 = QStringLiteral("2x");
    // Value1 is readable, so its 0 clears Check1 although value2 beside it is rejected.
    DFTSet[cChaRuTiMuXinXi] = {0.0, QStringLiteral("2,3,27,-1,-1")};
    ScriptedMessageBoxes none;
    FormSZ& d = open();
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_EQ(d.TextHG->text(), QStringLiteral("600")); // readable values stay
    EXPECT_TRUE(d.CheckDuoHang->isChecked());
    EXPECT_EQ(d.ComboFont->currentText(), QStringLiteral("Noto Sans"));
    EXPECT_FALSE(d.Check1->isChecked());
    // The information line's value falls back whole: a list index 27 is no column.
    expectDefaultSwitchesAndOptions(d);
}

TEST_F(SettingsDialogTest, ShownFlagTogglesOverADragInBothDirections)
{
    open();
    clickInGrid(grid(), 1, 1);
    EXPECT_EQ(grid().textMatrix(1, 1), spaced());
    clickInGrid(grid(), 1, 1);
    EXPECT_EQ(grid().textMatrix(1, 1), QStringLiteral("是"));

    // Rows 3 to 7 are entries 2, 3, 4, 5, 6: shown, shown, hidden, hidden, shown.
    ASSERT_EQ(flags(3, 7), QStringLiteral("是 是 - - 是"));
    dragInGrid(grid(), 3, 7, 1); // row 7 reads 是: all become 否
    // Row 2 lies outside the drag and keeps its flag. Rows 5 and 6 were hidden already but are
    // written anew, now with the dialog's padding instead of the defaults'.
    EXPECT_EQ(flags(2, 8), QStringLiteral("- 否 否 否 否 否 是"));
    // The title gives the entry of the row released on, which is the row less one: 6 for row 7,
    // and 2 once the upward drag ends on row 3.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("6"));
    dragInGrid(grid(), 7, 3, 1); // row 3 reads 否: all become 是
    EXPECT_EQ(flags(2, 8), QStringLiteral("- 是 是 是 是 是 是"));
    // Widths stay; the columns that had none get one, so they show in the question grid.
    EXPECT_EQ(grid().textMatrix(3, 2), QStringLiteral("1155"));
    EXPECT_EQ(grid().textMatrix(5, 2), QStringLiteral("900"));
    EXPECT_EQ(grid().textMatrix(6, 2), QStringLiteral("900"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("2"));

    clickInGrid(grid(), 8, 0); // any column names the entry
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("7"));
    clickInGrid(grid(), 0, 1); // the header changes nothing
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("7"));
    EXPECT_EQ(grid().textMatrix(0, 1), QStringLiteral("显示"));
    EXPECT_EQ(flags(2, 8), QStringLiteral("- 是 是 是 是 是 是"));
}

TEST_F(SettingsDialogTest, WidthEditorWritesEveryDraggedRowUntilEnter)
{
    open();
    FlexGrid& g = grid();
    // The editor opens over the cell released on but keeps rows 2 to 4 as its target until it is
    // put away.
    dragInGrid(g, 2, 4, 2);
    ASSERT_FALSE(editorParked());
    QLineEdit* e = dlg->Text1;
    EXPECT_EQ(e->text(), QStringLiteral("1290")); // entry 3, the row released on
    // With the old width selected, the first key replaces it; otherwise the digits would be added
    // to 1290.
    EXPECT_EQ(e->selectedText(), QStringLiteral("1290"));
    // Grid and cell positions are added in twips, with an inset of 10 across and 20 down, and the
    // sum is turned into pixels.
    EXPECT_EQ(e->x(), ui::twipsToPx(ui::pxToTwips(g.x()) + g.colPos(2) + 10));
    EXPECT_EQ(e->y(), ui::twipsToPx(ui::pxToTwips(g.y()) + g.rowPos(4) + 20));
    EXPECT_EQ(e->width(), ui::twipsToPx(g.colWidth(2) - 10));

    QTest::keyClicks(e, QStringLiteral("12"));
    EXPECT_EQ(g.textMatrix(3, 2), QStringLiteral("12")); // at each key release
    // The digits join the 12 already there, and the three dragged rows follow with 1200; rows 1
    // and 5 on either side keep their values.
    QTest::keyClicks(e, QStringLiteral("00"));
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(g.textMatrix(r, 2), QStringLiteral("1200")) << r;
    EXPECT_EQ(g.textMatrix(1, 2), QStringLiteral("750"));
    EXPECT_EQ(g.textMatrix(5, 2), QString());
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(editorParked());
    EXPECT_EQ(g.textMatrix(4, 2), QStringLiteral("1200"));

    // Released over another column, the editor goes away instead of writing there.
    dragInGrid(g, 6, 6, 2);
    ASSERT_FALSE(editorParked());
    clickInGrid(g, 9, 0);
    EXPECT_TRUE(editorParked());
    // keyClicks sends to the widget directly, so the parked editor is still addressed; the caption
    // in the cell clicked last must not change.
    QTest::keyClicks(e, QStringLiteral("5"));
    EXPECT_EQ(g.textMatrix(9, 0), QStringLiteral("列答案文本"));
}

TEST_F(SettingsDialogTest, PageSizeAndRowHeightAreCheckedBeforeTheyAreStored)
{
    struct Case {
        bool pageSize; // else the row height
        const char* text;
        bool accepted;
    };
    const Case cases[] = {{true, "1", true},     {true, "1000", true},   {true, "0", false},
                          {true, "1001", false}, {true, "abc", false},   {true, "", false},
                          {false, "100", true},  {false, "15000", true}, {false, "0", false},
                          {false, "-900", false}, {false, "15001", false}, {false, "abc", false},
                          {false, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pageSize ? "page size " : "row height ") + c.text);
        // The cases store values, so each one needs the defaults back. SetUp does not reset the
        // count, hence the next line.
        SetUp();
        applied = 0;
        FormSZ& d = open();
        QLineEdit* box = c.pageSize ? d.TextMYTS : d.TextHG;
        const QString message = c.pageSize ? QStringLiteral("题数设置有错！") : QStringLiteral("行高设置有错！");
        const QByteArray before = settingsFile();
        // A wrong page size is refused while it is typed too (which empties the box), then by 应用.
        const int expectedBoxes = c.accepted ? 0 : c.pageSize ? 2 : 1;
        // The answers are queued before setText, because a wrong page size opens its first box
        // right there.
        ScriptedMessageBoxes boxes;
        for (int i = 0; i < expectedBoxes; ++i)
            boxes.answer(Answer::Ok);
        box->setText(QString::fromUtf8(c.text));
        d.Command4->click(); // 应用
        // Exactly two for a wrong page size also shows that the dialog's own emptying of the box
        // raises no further message.
        ASSERT_EQ(boxes.shown().size(), expectedBoxes);
        for (const ui::MessageBox& shown : boxes.shown())
            EXPECT_EQ(shown.text, message);
        if (c.accepted) {
            // The 1 after the row height is the ticked CheckDuoHang, which shares the entry; the
            // page size has no second value.
            EXPECT_EQ(settingsLine(c.pageSize ? 33 : 29), (c.pageSize ? QByteArray("33/") + c.text + "/"
                                                                      : QByteArray("29/") + c.text + "/1"));
            EXPECT_EQ(applied, 1);
        } else {
            EXPECT_EQ(settingsFile(), before);
            EXPECT_EQ(SettingNumber(DFTSet[cMeiYeTiShu].value1), 500);
            EXPECT_EQ(SettingNumber(DFTSet[cHangGao].value1), 900);
            EXPECT_EQ(applied, 0);
            if (c.pageSize) {
                EXPECT_EQ(box->text(), QString());
            }
        }
        EXPECT_TRUE(d.isVisible());
    }
}

TEST_F(SettingsDialogTest, SampleFollowsTheInsertionOptions)
{
    // The mixed layout puts the answer directly below its question, and the information text
    // between number and question.
    auto mixed = [](const QStringList& numbers, const QString& info) {
        QString t;
        for (const QString& n : numbers)
            t += n + "、" + info + X20 + "\n答案：" + X20 + "\n\n";
        return t;
    };
    const QString source = QStringLiteral("（试题来源）");
    struct Case {
        const char* name;
        std::function<void(FormSZ&)> set;
        QString sample;
    };
    // The default numbering shows the field name in brackets four times instead of counting.
    const QStringList bankIds(4, QStringLiteral("[库编号]"));
    const Case cases[] = {
        {"defaults", [](FormSZ&) {}, mixed(bankIds, source)},
        {"running number from 5, separate layout",
         [](FormSZ& d) {
             // The count runs from 5 to 8, and the separate layout repeats the same numbers in the
             // answer part below 参考答案.
             d.OptionCRTH[1]->setChecked(true);
             d.TextCSZ->setText("5");
             d.OptionPB[1]->setChecked(true);
         },
         "5、" + source + X20 + "\n6、" + source + X20 + "\n7、" + source + X20 + "\n8、" + source + X20
             + "\n\n参考答案：\n5、" + X20 + "\n6、" + X20 + "\n7、" + X20 + "\n8、" + X20 + "\n"},
        {"question number, fallback ***",
         [](FormSZ& d) { d.OptionCRTH[2]->setChecked(true); },
         mixed(QStringList(4, QStringLiteral("***")), source)},
        {"question number, fallback 12",
         [](FormSZ& d) {
             // A fallback that is a number counts up from there, 12 to 15, whereas *** above is
             // repeated four times.
             d.OptionCRTH[2]->setChecked(true);
             d.TextTHBZ->setText("12");
         },
         mixed({"12", "13", "14", "15"}, source)},
        {"custom information, no list chosen",
         [](FormSZ& d) {
             d.OptionTMXX[1]->setChecked(true);
             // The defaults have columns 17 and 1 chosen here, so both lists must be emptied; with
             // nothing chosen the brackets go too.
             d.Combo1[0]->setCurrentIndex(-1);
             d.Combo1[1]->setCurrentIndex(-1);
         },
         mixed(bankIds, QString())},
        {"custom information, columns 0 and 1",
         [](FormSZ& d) {
             d.OptionTMXX[1]->setChecked(true);
             // The sample takes the plain field names, without the 列 that the lists show, and puts
             // both in one pair of brackets.
             d.Combo1[0]->setCurrentIndex(0);
             d.Combo1[1]->setCurrentIndex(1);
         },
         mixed(bankIds, QStringLiteral("（[库编号][教材版本]）"))},
        {"no information line", [](FormSZ& d) { d.Check1->setChecked(false); }, mixed(bankIds, QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case here stores anything, so a new dialog starts from the defaults again.
        FormSZ& d = open();
        c.set(d);
        EXPECT_EQ(d.Text3->toPlainText(), c.sample);
    }
}

TEST_F(SettingsDialogTest, OkStoresEveryControlAndTheMainWindowIsToldAfterTheFile)
{
    // Entry 27 has no row in the grid, and the next two settings are not edited in this test
    // either; 确定 must write them back unchanged.
    DFTSet[27] = {QStringLiteral("是"), 111.0};
    DFTSet[cDaoChuFanWei] = {2.0, QStringLiteral("keep")};
    DFTSet[cSouSuoPaiXu] = {QStringLiteral("4,-1,-1,-1"), QStringLiteral("1,0,0,0")};
    DFTSet[cXianShiDaAn].value2 = 0.0;
    FormSZ& d = open();
    // Entry 1 has no width yet, so showing it sets 900 first; the editor opened by the next drag
    // replaces that with 2000.
    clickInGrid(grid(), 2, 1);             // entry 1 shown
    dragInGrid(grid(), 2, 2, 2);           // its width
    QTest::keyClicks(d.Text1, "2000");
    d.TextHG->setText("600");
    d.CheckDuoHang->setChecked(false);
    d.TextZH->setText("12");
    d.ComboFont->setCurrentText("黑体");
    d.CheckZDSF->setChecked(false);
    d.CheckDocMenu->setChecked(true);
    d.TextMYTS->setText("50");
    d.OptionCRTH[1]->setChecked(true);
    // The start is stored as a number, so 07 becomes 7. The comma typed on the next line is stored
    // full-width, because a plain comma parts start and fallback in the stored value.
    d.TextCSZ->setText("07");
    d.TextTHBZ->setText("a,b");
    d.OptionPB[1]->setChecked(true);
    d.Check1->setChecked(false);
    d.OptionTMXX[1]->setChecked(true);
    d.Combo1[2]->setCurrentIndex(5);

    ScriptedMessageBoxes none;
    d.Command1->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(applied, 1);
    // The copy taken inside the hook equals the final file, so the main window can read the new
    // settings from the file as soon as it is told.
    EXPECT_EQ(fileWhenApplied, settingsFile());

    const std::map<int, QByteArray> expected = {
        {0, "0/是/750"}, {1, "1/是/2000"}, {2, "2/是/1155"}, {4, "4/     否/"}, {27, "27/是/111"},
        {29, "29/600/0"}, {30, "30/12/黑体"}, {31, "31/0/"}, {32, "32/1/1"}, {33, "33/50/"},
        {34, "34/2/7,a，b"}, {35, "35/2/0,0,0,0"}, {36, "36/0/2,17,1,5,-1"}, {37, "37/2/keep"},
        {41, "41/4,-1,-1,-1/1,0,0,0"}};
    for (const auto& [line, text] : expected)
        EXPECT_EQ(settingsLine(line), text) << line;

    // Read back at the next start, the dialog shows the same.
    DFTSet = {};
    // With the table just emptied, what the next dialog shows has to come from the file.
    LoadSetFile();
    // The dialog behind d is destroyed here, so the checks go through again from now on.
    FormSZ& again = open();
    EXPECT_EQ(grid().textMatrix(2, 1), QStringLiteral("是"));
    EXPECT_EQ(grid().textMatrix(2, 2), QStringLiteral("2000"));
    EXPECT_EQ(again.TextHG->text(), QStringLiteral("600"));
    EXPECT_FALSE(again.CheckDuoHang->isChecked());
    EXPECT_EQ(again.ComboFont->currentText(), QStringLiteral("黑体"));
    EXPECT_FALSE(again.CheckZDSF->isChecked());
    EXPECT_TRUE(again.CheckDocMenu->isChecked());
    EXPECT_EQ(again.TextMYTS->text(), QStringLiteral("50"));
    EXPECT_TRUE(again.OptionCRTH[1]->isChecked());
    EXPECT_EQ(again.TextCSZ->text(), QStringLiteral("7"));
    EXPECT_EQ(again.TextTHBZ->text(), QStringLiteral("a，b"));
    EXPECT_TRUE(again.OptionPB[1]->isChecked());
    EXPECT_FALSE(again.Check1->isChecked());
    EXPECT_TRUE(again.OptionTMXX[1]->isChecked());
    EXPECT_EQ(again.Combo1[2]->currentIndex(), 5);
}

TEST_F(SettingsDialogTest, NumberingValuesAreStoredSoTheyReadBack)
{
    struct Case {
        const char* start;
        const char* fallback;
        const char* stored;
    };
    // A start that is no number becomes 0, and 2.50 loses its trailing zero. The three commas of
    // a,b,,c become full-width, so the one plain comma left still parts the two values.
    const Case cases[] = {{"07", "***", "7,***"}, {"abc", "x", "0,x"}, {"2.50", "a,b,,c", "2.5,a，b，，c"}};
    FormSZ& d = open();
    d.OptionCRTH[2]->setChecked(true);
    for (const Case& c : cases) {
        d.TextCSZ->setText(QString::fromUtf8(c.start));
        d.TextTHBZ->setText(QString::fromUtf8(c.fallback));
        d.Command4->click();
        EXPECT_EQ(settingsLine(34), QByteArray("34/3/") + c.stored) << c.start;
    }
    EXPECT_EQ(applied, 3);
}

TEST_F(SettingsDialogTest, DefaultsAreStoredAndShownThenCancelOrOk)
{
    // 取消 has to run first: SetUp leaves applied alone and 确定 raises it, which would fail the check
    // for 0 in a later pass.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "确定" : "取消");
        SetUp();
        DFTSet[1] = {QStringLiteral("是"), 900.0};
        DFTSet[cMeiYeTiShu].value1 = 40.0;
        DFTSet[cChaRuTiHao] = {2.0, QStringLiteral("3,x")};
        DFTSet[cSouSuoPaiXu] = {QStringLiteral("4,-1,-1,-1"), QStringLiteral("1,0,0,0")};
        // Saved to the file as well, so that 默认设置 has to replace the values in both places.
        SaveSet();
        FormSZ& d = open();
        ASSERT_EQ(d.TextMYTS->text(), QStringLiteral("40"));
        d.Command3->click(); // 默认设置
        const QByteArray defaults = settingsFile();
        EXPECT_EQ(settingsLine(1), QByteArray("1/     否/"));
        // The sort order, which has a dialog of its own, is reset along with the rest.
        EXPECT_EQ(settingsLine(41), QByteArray("41/6,-1,-1,-1/0,-1,-1,-1"));
        EXPECT_EQ(applied, 0); // the main window takes them up later
        // The dialog shows what is now stored.
        EXPECT_EQ(grid().textMatrix(2, 1), kHidden);
        expectDefaultSwitchesAndOptions(d);

        if (ok) {
            d.TextHG->setText("700");
            d.Command1->click();
            EXPECT_EQ(settingsLine(29), QByteArray("29/700/1"));
            QByteArray expected = defaults;
            expected.replace("29/900/1", "29/700/1");
            // The dialog writes the check boxes as 0 and 1 where the defaults leave a value empty.
            expected.replace("32/1/\r", "32/1/0\r");
            EXPECT_EQ(settingsFile(), expected);
        } else {
            d.Command2->click();
            // 取消 does not bring back the page size of 40: the defaults were stored by 默认设置 already
            // and stay.
            EXPECT_EQ(settingsFile(), defaults);
            EXPECT_EQ(SettingNumber(DFTSet[cMeiYeTiShu].value1), 500);
        }
        EXPECT_FALSE(d.isVisible());
    }
}

} // namespace

// The export window: its sample follows the choices, and the choices survive a save and a reopening
// (all but the range), fallback texts with "," and "/" included.
#include "papers/FormTOWORD.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using namespace quor::papers;

namespace {

// Sets the controls of FormTOWORD directly and checks what follows from them: the sample text, the
// entries in DFTSet and the settings file behind them. SaveSetDC stores the choices. Clearing
// DFTSet and calling LoadSetFile then shows what really reached the file. The order of the names
// matters, since a list's selected index is a position here: 2 is 章, 9 知识点, 11 难度 and 26 自定义3.
const QStringList kNames{"库编号", "教材版本", "章",   "节",     "题号",    "题数",    "题型",   "题目文本",
                         "答案文本", "知识点", "题号字母", "难度", "时间",    "地区",    "考试类型", "年级",
                         "科类",   "最后引用", "引用次数", "试题来源", "自定义1", "自定义2", "录入时间", "更新时间",
                         "升级包", "试题属性", "自定义3", "升级包序号", "自定义4"};
// The twenty letters that the sample shows in place of both question text and answer.
const QString X = QString(20, u'X');

class ExportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        // The fixture opens no bank itself, so the field names are put in by hand.
        ProgramBank().FieldNames = kNames;
    }
    void TearDown() override { test::closeBank(ProgramBank()); }
    // Offers the first 27 of the 29 names, so the window's lists run from 0 to 26, and 升级包序号 and
    // 自定义4 cannot be chosen.
    static ExportSource source() { return {kNames.mid(0, 27), {}}; }
};

// One row of the sample test: set changes a new window, expected is the whole sample with \r\n
// line ends, and what names the case in a failure message.
struct SampleCase {
    const char* what;
    std::function<void(FormTOWORD&)> set;
    QString expected;
};

// The sample shows four questions. This serves the cases where the label does not count, so all
// four blocks are equal.
QString times4(const QString& block)
{
    return block + block + block + block;
}

TEST_F(ExportWindow, SampleFollowsEveryChoice)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString src = QStringLiteral("（试题来源）");
    // Mixed layout: question line, answer line, empty line. h is the number and t the bracket
    // text, which is empty when no information is shown.
    auto mixed = [&](const QString& h, const QString& t) {
        return h + QStringLiteral("、") + t + X + crlf + QStringLiteral("答案：") + X + crlf + crlf;
    };
    // Separate layout: all question lines, an empty line, the heading, then all answer lines. The
    // answers repeat the number but not the brackets.
    auto separate = [&](const QStringList& hs, const QString& t) {
        QString q, a;
        for (const QString& h : hs) {
            q += h + QStringLiteral("、") + t + X + crlf;
            a += h + QStringLiteral("、") + X + crlf;
        }
        return q + crlf + QStringLiteral("参考答案：") + crlf + a;
    };
    const std::vector<SampleCase> cases{
        {"defaults", [](FormTOWORD&) {}, times4(mixed(QStringLiteral("[库编号]"), src))},
        {"running number from 5, separate",
         [](FormTOWORD& w) {
             w.OptionCRTH[2]->setChecked(true);
             w.TextCSZ->setText(QStringLiteral("5"));
             w.OptionPB[2]->setChecked(true);
         },
         separate({"5", "6", "7", "8"}, src)},
        {"start value abc counts from 0",
         [](FormTOWORD& w) {
             w.OptionCRTH[2]->setChecked(true);
             // Text that is not a number counts as 0, so the four questions are numbered 0 to 3.
             w.TextCSZ->setText(QStringLiteral("abc"));
             w.Check1->setChecked(false);
         },
         mixed("0", {}) + mixed("1", {}) + mixed("2", {}) + mixed("3", {})},
        {"fallback *** does not count",
         [](FormTOWORD& w) { w.OptionCRTH[3]->setChecked(true); },
         times4(mixed(QStringLiteral("***"), src))},
        {"numeric fallback counts",
         [](FormTOWORD& w) {
             w.OptionCRTH[3]->setChecked(true);
             // A fallback that is a number goes up by one per question, 12 to 15, while the *** of
             // the case above stays the same in all four.
             w.TextTHBZ->setText(QStringLiteral("12"));
         },
         mixed("12", src) + mixed("13", src) + mixed("14", src) + mixed("15", src)},
        {"information unticked: no brackets whatever the lists",
         [](FormTOWORD& w) {
             w.OptionTMXX[2]->setChecked(true);
             w.Combo1[0]->setCurrentIndex(2);
             w.Check1->setChecked(false);
         },
         times4(mixed(QStringLiteral("[库编号]"), {}))},
        {"custom without a list: no brackets", [](FormTOWORD& w) { w.OptionTMXX[2]->setChecked(true); },
         times4(mixed(QStringLiteral("[库编号]"), {}))},
        {"custom 章 and 难度 in lists 0 and 2",
         [](FormTOWORD& w) {
             w.OptionTMXX[2]->setChecked(true);
             w.Combo1[0]->setCurrentIndex(2);
             // Lists 1 and 3 stay unselected and add nothing, so the bracket holds just [章][难度],
             // in list order.
             w.Combo1[2]->setCurrentIndex(11);
         },
         times4(mixed(QStringLiteral("[库编号]"), QStringLiteral("（[章][难度]）")))},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window and none of them saves, so no choice carries over into the
        // next.
        FormTOWORD w(ProgramBank(), source());
        c.set(w);
        EXPECT_EQ(w.sampleText(), c.expected);
        QString shown = c.expected;
        // QPlainTextEdit returns its lines separated by \n, so the expected text is converted
        // first. replace() changes the string in place, hence the copy in shown.
        EXPECT_EQ(w.Text3->toPlainText(), shown.replace(crlf, QStringLiteral("\n")));
    }
}

TEST_F(ExportWindow, ChoicesSurviveSaveAndReopeningButTheRange)
{
    {
        // The inner block destroys this window before the settings are read, so the checks below
        // do not depend on its controls.
        FormTOWORD w(ProgramBank(), source());
        EXPECT_EQ(w.Combo1[0]->count(), 27);
        w.OptionFW[2]->setChecked(true);
        w.OptionCRTH[3]->setChecked(true);
        w.TextCSZ->setText(QStringLiteral("abc"));
        // The comma and the slash are there on purpose. Start value and fallback share one
        // setting, "0,第,1/2题", so reading it back must split at the first comma only.
        w.TextTHBZ->setText(QStringLiteral("第,1/2题"));
        w.OptionPB[2]->setChecked(true);
        w.Check1->setChecked(false);
        w.OptionTMXX[2]->setChecked(true);
        w.Combo1[0]->setCurrentIndex(9);
        w.Combo1[3]->setCurrentIndex(26);
        w.CheckZ->setChecked(true);
        ASSERT_TRUE(w.SaveSetDC());
    }
    // The range does reach the settings, yet the window reopened below starts with range 1 again.
    EXPECT_EQ(SettingNumber(DFTSet[cDaoChuFanWei].value1), 2);
    EXPECT_EQ(SettingText(DFTSet[cChaRuTiHaoDC].value2), QStringLiteral("0,第,1/2题"));
    // The first number is the chosen information mode, then come the four lists, with -1 for one
    // without a selection. The tick of Check1 is kept apart, in value1.
    EXPECT_EQ(SettingText(DFTSet[cChaRuTiMuXinXiDC].value2), QStringLiteral("2,9,-1,-1,26"));
    EXPECT_EQ(SettingNumber(DFTSet[cChaRuTiMuXinXiDC].value1), 0);

    // From the file, as the next start of the program reads it.
    DFTSet = {};
    ASSERT_EQ(LoadSetFile(), QString());
    FormTOWORD w(ProgramBank(), source());
    EXPECT_TRUE(w.OptionFW[1]->isChecked()) << "the stored range came back";
    EXPECT_TRUE(w.OptionCRTH[3]->isChecked());
    // The text abc was stored as 0 and comes back as that number.
    EXPECT_EQ(w.TextCSZ->text(), QStringLiteral("0"));
    EXPECT_EQ(w.TextTHBZ->text(), QStringLiteral("第,1/2题"));
    EXPECT_TRUE(w.OptionPB[2]->isChecked());
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_TRUE(w.OptionTMXX[2]->isChecked());
    EXPECT_EQ(w.Combo1[0]->currentIndex(), 9);
    EXPECT_EQ(w.Combo1[1]->currentIndex(), -1);
    EXPECT_EQ(w.Combo1[3]->currentIndex(), 26);
    // CheckZ was ticked before the save, but a reopened window shows it unticked.
    EXPECT_FALSE(w.CheckZ->isChecked());
    // The fallback is not a number, so it stands as it is in front of the first question. X
    // follows directly because the information is off.
    EXPECT_TRUE(w.sampleText().startsWith(QStringLiteral("第,1/2题、X"))) << w.sampleText().toStdString();
}

// Command1_Click leaves the window without SaveSetDC. The changed numbering must then be missing
// in both places: in DFTSet, and in the file, which is read again after DFTSet is cleared.
TEST_F(ExportWindow, LeavingDropsTheChoices)
{
    FormTOWORD w(ProgramBank(), source());
    w.OptionCRTH[2]->setChecked(true);
    w.TextCSZ->setText(QStringLiteral("7"));
    w.Command1_Click();
    EXPECT_EQ(SettingNumber(DFTSet[cChaRuTiHaoDC].value1), 1);
    DFTSet = {};
    ASSERT_EQ(LoadSetFile(), QString());
    EXPECT_EQ(SettingText(DFTSet[cChaRuTiHaoDC].value2), QStringLiteral("1,***"));
}

} // namespace

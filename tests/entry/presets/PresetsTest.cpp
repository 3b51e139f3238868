#include "entry/FormDRSJ.h"
#include "entry/FormDRSJ_SZ_GG_XX.h"

#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"
#include "support/PrintQt.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using namespace quor::entry;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

constexpr int ValueAt = 16;
constexpr int LenAt = 2056;

int int16At(const QByteArray& b, int offset) { return qFromLittleEndian<qint16>(b.constData() + offset); }

QByteArray valueBytes(const QByteArray& file, int row) { return file.mid(ValueAt + row * 255, 255); }

QByteArray padded(const QByteArray& bytes) { return bytes + QByteArray(255 - bytes.size(), ' '); }

} // namespace

TEST(GgxxFile, RowsAtTheirByteOffsets)
{
    GGXXType rows = ggxxDefaults();
    rows[0] = {2, QStringLiteral("第一章")};
    rows[3] = {-1, QStringLiteral("ab")};
    rows[7] = {26, QString()};
    const QByteArray file = ggxxBytes(rows);
    ASSERT_EQ(file.size(), 2072);

    EXPECT_EQ(int16At(file, 0), 2);
    EXPECT_EQ(file.mid(6, 2), QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(int16At(file, 14), 26);
    EXPECT_EQ(valueBytes(file, 0), padded("\xB5\xDA\xD2\xBB\xD5\xC2"));
    EXPECT_EQ(valueBytes(file, 3), padded("ab"));
    EXPECT_EQ(valueBytes(file, 7), padded({}));
    EXPECT_EQ(int16At(file, LenAt), 3);
    EXPECT_EQ(int16At(file, LenAt + 6), 2);
    EXPECT_EQ(int16At(file, LenAt + 14), 0);
    EXPECT_EQ(ggxxFromBytes(file), rows);
}

TEST(GgxxFile, MissingOrShortFileGivesTheDefaults)
{
    const GGXXType defaults = ggxxDefaults();
    const int items[8] = {1, 2, 3, 9, 14, 6, 21, 11};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(defaults[i].XiangMu, items[i]);
        EXPECT_TRUE(defaults[i].NeiRong.isEmpty());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ggxx.cfg"));
    EXPECT_EQ(readGgxx(path), defaults);
    GGXXType rows = defaults;
    rows[0].NeiRong = QStringLiteral("人教版");
    test::writeFile(path, ggxxBytes(rows).left(2071));
    EXPECT_EQ(readGgxx(path), defaults);
    test::writeFile(path, ggxxBytes(rows) + "tail");
    EXPECT_EQ(readGgxx(path), rows);
}

TEST(GgxxFile, ReadsAFileWrittenInGbk)
{
    QByteArray file(2072, ' ');
    qToLittleEndian<qint16>(1, file.data());
    qToLittleEndian<qint16>(11, file.data() + 2);
    file.replace(ValueAt, 6, "\xC8\xCB\xBD\xCC\xB0\xE6"); // 人教版
    qToLittleEndian<qint16>(3, file.data() + LenAt);
    // The old program cut a long value inside a character and kept the whole value's length.
    QByteArray longValue;
    for (int i = 0; i < 127; ++i)
        longValue += "\xD6\xD0"; // 中
    longValue += '\xD6';
    file.replace(ValueAt + 255, 255, longValue);
    qToLittleEndian<qint16>(200, file.data() + LenAt + 2);
    // Trailing blanks of a value are kept up to its length.
    file.replace(ValueAt + 2 * 255, 3, "a  ");
    qToLittleEndian<qint16>(2, file.data() + LenAt + 4);
    qToLittleEndian<qint16>(99, file.data() + 4); // no such field
    const auto rows = ggxxFromBytes(file);
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0], (GgxxRow{1, QStringLiteral("人教版")}));
    EXPECT_EQ((*rows)[1], (GgxxRow{11, QString(127, u'中')}));
    EXPECT_EQ((*rows)[2], (GgxxRow{-1, QStringLiteral("a ")}));
}

TEST(GgxxFile, CharactersOutsideGbkSurvive)
{
    GGXXType rows = ggxxDefaults();
    rows[5].NeiRong = QString::fromUtf8("𠮷野家 € ✓");
    const QByteArray file = ggxxBytes(rows);
    EXPECT_TRUE(valueBytes(file, 5).startsWith("\x95\x34\xB2\x35")); // U+20BB7 in four bytes
    EXPECT_EQ(int16At(file, LenAt + 10), rows[5].NeiRong.size());
    EXPECT_EQ(ggxxFromBytes(file), rows);
}

TEST(GgxxFile, ValueCutAtACharacterBoundaryWithin255Bytes)
{
    const QString ch = QStringLiteral("中");
    const QString big = QString::fromUtf8("𠮷");
    struct Case {
        QString value;
        QString kept;
        int bytes;
    };
    const Case cases[] = {
        {ch.repeated(128), ch.repeated(127), 254},
        {u'a' + ch.repeated(127), u'a' + ch.repeated(127), 255},
        {QStringLiteral("ab") + ch.repeated(127), QStringLiteral("ab") + ch.repeated(126), 254},
        {QString(252, u'a') + big, QString(252, u'a'), 252},
        {QString(251, u'a') + big, QString(251, u'a') + big, 255},
        {QString(300, u'a'), QString(255, u'a'), 255},
    };
    for (const Case& c : cases) {
        GGXXType rows = ggxxDefaults();
        rows[0].NeiRong = c.value;
        const QByteArray file = ggxxBytes(rows);
        ASSERT_EQ(file.size(), 2072);
        EXPECT_EQ(int16At(file, LenAt), c.kept.size()) << c.bytes;
        EXPECT_EQ(valueBytes(file, 0).mid(c.bytes), QByteArray(255 - c.bytes, ' ')) << c.bytes;
        EXPECT_EQ(ggxxFromBytes(file)->at(0).NeiRong, c.kept) << c.bytes;
        EXPECT_EQ(int16At(file, 2), 2); // the next row is untouched
    }
}

namespace {

// The dialog on a fresh bank with a few chapters, and three imported questions.
class Presets : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.openDB());
        ProgramBank().FieldNames = ProgramBank().DBCn.columns(QStringLiteral("timu")); // as the main window does when it loads a bank
        ASSERT_GE(ProgramBank().FieldNames.size(), GgxxItemCount);
        for (const char* c : {"第一章", "第二章", "第三章 'a'"})
            ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('人教版', ?, '第一节')"),
                         {QString::fromUtf8(c)});
        ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('Unit One', '第一章', '第二节')"));
        ProgramBank().DBCn.execute(QStringLiteral("insert into 知识点 (知识点) values ('力'), ('电')"));
        QList<split::SplitItem> items(3);
        for (int i = 0; i < 3; ++i) {
            items[i][2] = QStringLiteral("原章");
            items[i][12] = QStringLiteral("原时间");
        }
        TiMuFX().assign(items, {});
    }
    void TearDown() override
    {
        TiMuFX().clear();
    }
    static void setRow(FormDRSJ_SZ_GG_XX& w, int i, int item, const QString& value)
    {
        w.Combo1[i]->setCurrentIndex(item);
        w.Combo2[i]->setEditText(value);
    }
    static QStringList listOf(const QComboBox* box)
    {
        QStringList l;
        for (int i = 0; i < box->count(); ++i)
            l << box->itemText(i);
        return l;
    }
    QStringList slotValues(int slot)
    {
        QStringList l;
        for (const split::SplitItem& item : TiMuFX().items())
            l << item.text(slot);
        return l;
    }

    test::FreshBank bank{test::DatabaseOnly()};
    ScriptedMessageBoxes boxes; // no box unless a test queues its answer
};

} // namespace

TEST_F(Presets, FirstUseShowsTheDefaultsAndCreatesTheFile)
{
    ASSERT_FALSE(QFile::exists(ggxxPath()));
    {
        FormDRSJ_SZ_GG_XX w(ProgramBank());
        const int items[8] = {1, 2, 3, 9, 14, 6, 21, 11};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(w.Combo1[i]->count(), 27);
            EXPECT_EQ(w.Combo1[i]->currentIndex(), items[i]);
            EXPECT_EQ(w.Combo1[i]->currentText(), ProgramBank().FieldNames[items[i]]);
            EXPECT_TRUE(w.Combo2[i]->currentText().isEmpty());
        }
        w.Command2_Click();
    }
    EXPECT_EQ(test::fileBytes(ggxxPath()).size(), 2072);
    EXPECT_EQ(readGgxx(ggxxPath()), ggxxDefaults());
}

TEST_F(Presets, ValueListsPerItem)
{
    FormDRSJ_SZ_GG_XX w(ProgramBank());
    setRow(w, 0, 1, {});
    EXPECT_EQ(listOf(w.Combo2[0]), QStringList({"Unit One", "人教版"}));
    setRow(w, 0, 2, {});
    EXPECT_EQ(listOf(w.Combo2[0]).size(), 3); // distinct chapters
    EXPECT_TRUE(listOf(w.Combo2[0]).contains(QStringLiteral("第三章 'a'")));
    setRow(w, 0, 3, {});
    EXPECT_EQ(listOf(w.Combo2[0]), QStringList({"第一节", "第二节"}));
    setRow(w, 0, 9, {});
    EXPECT_EQ(listOf(w.Combo2[0]).size(), 2);
    setRow(w, 0, 11, {});
    EXPECT_EQ(listOf(w.Combo2[0]), QStringList({"容易", "较易", "中等", "较难", "困难"})); // by 编号
    setRow(w, 0, 6, {});
    EXPECT_EQ(listOf(w.Combo2[0]).value(0), QStringLiteral("选择题"));
    setRow(w, 0, 12, {});
    EXPECT_TRUE(listOf(w.Combo2[0]).isEmpty());
    // A new item empties the value.
    setRow(w, 1, 14, QStringLiteral("月考"));
    w.Combo1[1]->setCurrentIndex(11);
    EXPECT_TRUE(w.Combo2[1]->currentText().isEmpty());
    w.Command2_Click();
}

TEST_F(Presets, IsNrOkComparesWholeTexts)
{
    FormDRSJ_SZ_GG_XX w(ProgramBank());
    struct Case {
        int item;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {6, "选择题", true},     {6, "选择题 ", false},     {6, "", false},
        {1, "Unit One", true},   {1, "unit one", false},   {2, "第三章 'a'", true},
        {2, "第九章", false},    {12, "任何内容", true},    {12, "", true},
        {0, "5", true},          {25, "", false},
    };
    for (const Case& c : cases) {
        setRow(w, 4, c.item, QString::fromUtf8(c.value));
        EXPECT_EQ(w.IsNR_OK(4), c.ok) << c.item << " " << c.value;
    }
    w.Command2_Click();
}

TEST_F(Presets, ApplyWritesAcceptedRowsAndSavesRefusedOnes)
{
    {
        FormDRSJ_SZ_GG_XX w(ProgramBank());
        setRow(w, 0, 12, QStringLiteral("上午"));
        setRow(w, 1, 2, QStringLiteral("第九章"));
        setRow(w, 2, 11, QStringLiteral("中等"));
        setRow(w, 3, 12, QStringLiteral("下午")); // the lower row wins
        setRow(w, 4, 13, QString());             // empties that slot
        setRow(w, 5, 20, QString::fromUtf8("𠮷"));
        // Row 7 keeps its default item 难度 with no value: refused too.
        boxes.answer(Answer::Ok).answer(Answer::Ok);
        w.Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("[章]的内容设置不正确，请重新设置！\r\n[第九章]"));
        EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("[难度]的内容设置不正确，请重新设置！\r\n[]"));
    }
    const QStringList three = {"", "", ""};
    EXPECT_EQ(slotValues(12), QStringList(3, QStringLiteral("下午")));
    EXPECT_EQ(slotValues(2), QStringList(3, QStringLiteral("原章")));
    EXPECT_EQ(slotValues(11), QStringList(3, QStringLiteral("中等")));
    EXPECT_EQ(slotValues(13), three);
    EXPECT_EQ(slotValues(20), QStringList(3, QString::fromUtf8("𠮷")));

    FormDRSJ_SZ_GG_XX again(ProgramBank());
    EXPECT_EQ(again.Combo1[1]->currentIndex(), 2);
    EXPECT_EQ(again.Combo2[1]->currentText(), QStringLiteral("第九章"));
    EXPECT_EQ(again.Combo2[5]->currentText(), QString::fromUtf8("𠮷"));
    again.Command2_Click();
}

TEST_F(Presets, QuitSavesWithoutApplying)
{
    {
        FormDRSJ_SZ_GG_XX w(ProgramBank());
        setRow(w, 0, 12, QStringLiteral("上午"));
        setRow(w, 7, 11, QStringLiteral("困难"));
        w.Command2_Click();
    }
    EXPECT_EQ(slotValues(12), QStringList(3, QStringLiteral("原时间")));
    EXPECT_EQ(slotValues(11), QStringList({"", "", ""}));
    const GGXXType saved = readGgxx(ggxxPath());
    EXPECT_EQ(saved[0], (GgxxRow{12, QStringLiteral("上午")}));
    EXPECT_EQ(saved[7], (GgxxRow{11, QStringLiteral("困难")}));
    FormDRSJ_SZ_GG_XX again(ProgramBank());
    EXPECT_EQ(again.Combo2[7]->currentText(), QStringLiteral("困难"));
    EXPECT_EQ(listOf(again.Combo2[7]).size(), 5);
    again.Command2_Click();
}

TEST_F(Presets, NoQuestionsStillSavesTheRows)
{
    TiMuFX().clear();
    {
        FormDRSJ_SZ_GG_XX w(ProgramBank());
        setRow(w, 0, 12, QStringLiteral("上午"));
        for (int i = 1; i < 8; ++i)
            setRow(w, i, 21, QString());
        w.Command1_Click();
    }
    EXPECT_EQ(TiMuFX().TiMuFXCount(), 0);
    EXPECT_EQ(readGgxx(ggxxPath())[0].NeiRong, QStringLiteral("上午"));
}

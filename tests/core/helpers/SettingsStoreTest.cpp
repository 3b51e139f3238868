/*
 * Checks how the settings array DFTSet travels between memory and its text file, and how its sort
 * entry becomes an Order By clause. The file tests put a file on disk, load it into DFTSet and
 * compare entries, or save DFTSet and compare bytes. A line has the form entry/value1/value2.
 * DFTSet and the program's bank are shared by the whole program, so the fixtures reset them before
 * a test body runs. The sort tests write entry 41 and read the clause back from the bank.
 */
#include "HelpersFixture.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFileInfo>

using namespace quor;
using test::ProgramBank;
using quor::ui::Answer;
using quor::ui::ScriptedMessageBoxes;

namespace {

// Starts a test with an empty DFTSet, so a value found after a load has come from that load and
// not from an earlier test.
class SettingsStoreTest : public test::HelpersTest {
protected:
    void SetUp() override
    {
        HelpersTest::SetUp();
        DFTSet = {};
    }

    // The default file with some lines replaced (by line position).
    QByteArray defaultFileWith(const std::map<int, QByteArray>& lines)
    {
        // No answers are scripted, because writing the default file is expected to ask nothing.
        ScriptedMessageBoxes none;
        // This leaves the default file on disk, which the next line reads. A test that needs its
        // own DFTSet values sets them after calling this helper.
        DftSetInit();
        QList<QByteArray> all = test::fileBytes(SettingsFilePath()).split('\n');
        // The split at LF leaves the CR at the end of each piece, so a replacement line needs its
        // own CR. The key p is the position in the file; the entry number is whatever the
        // replacement text says, and the two may differ.
        for (const auto& [p, line] : lines)
            all[p] = line + '\r';
        return all.join('\n');
    }
};

// Samples the default entries instead of comparing the full array. It is shared by the missing,
// damaged and unreadable file tests, so these three ways of falling back must end in the same
// values.
void expectDefaults()
{
    EXPECT_EQ(DFTSet[0].value1, QVariant(QStringLiteral("是")));
    EXPECT_EQ(SettingNumber(DFTSet[0].value2), 750);
    // The five leading spaces are part of the value, so neither saving nor loading may trim it.
    EXPECT_EQ(DFTSet[1].value1, QVariant(QStringLiteral("     否")));
    EXPECT_EQ(SettingText(DFTSet[1].value2), QString());
    EXPECT_EQ(SettingNumber(DFTSet[19].value2), 1500);
    EXPECT_EQ(SettingNumber(DFTSet[cMeiYeTiShu].value1), 500);
    EXPECT_EQ(SettingText(DFTSet[cHangGao].value2), QStringLiteral("1"));
    EXPECT_EQ(SettingText(DFTSet[cZiHao].value2), QStringLiteral("宋体"));
    EXPECT_EQ(SettingText(DFTSet[cChaRuTiMuXinXi].value2), QStringLiteral("1,17,1,-1,-1"));
    EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value1), QStringLiteral("6,-1,-1,-1"));
    EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value2), QStringLiteral("0,-1,-1,-1"));
}

TEST_F(SettingsStoreTest, MissingFileLoadsAndWritesTheDefaultsQuietly)
{
    ScriptedMessageBoxes boxes; // a first start: no box
    LoadSetFile();
    EXPECT_TRUE(boxes.shown().isEmpty());
    expectDefaults();

    // Nothing but the load has run so far, so the file read here was written by LoadSetFile
    // itself.
    const QList<QByteArray> lines = test::fileBytes(SettingsFilePath()).split('\n');
    ASSERT_EQ(lines.size(), 43); // 42 lines, each ended by CR LF
    EXPECT_EQ(lines.first(), QByteArray("0/是/750\r"));
    EXPECT_EQ(lines[29], QByteArray("29/900/1\r"));
    EXPECT_EQ(lines[41], QByteArray("41/6,-1,-1,-1/0,-1,-1,-1\r"));
    EXPECT_EQ(lines[42], QByteArray());
}

TEST_F(SettingsStoreTest, RoundTripKeepsNumbersTextsAndEmptyValues)
{
    {
        ScriptedMessageBoxes none;
        DftSetInit();
    }
    // The changed entries cover a whole number, a fraction, a text with both an ASCII and a
    // full-width comma, and comma lists that must not be taken for numbers.
    DFTSet[5] = {QStringLiteral("是"), 1234.0};
    DFTSet[cZiHao] = {10.5, QStringLiteral("黑体")};
    DFTSet[cChaRuTiHao] = {2.0, QStringLiteral("5,第一题，续")};
    DFTSet[cSouSuoPaiXu] = {QStringLiteral("6,2,-1,-1"), QStringLiteral("1,0,0,0")};
    // The copy is needed because DFTSet is cleared before the load.
    const auto saved = DFTSet;
    SaveSet();
    EXPECT_TRUE(test::fileBytes(SettingsFilePath()).contains("30/10.5/黑体\r\n"));

    // Emptied so that the values compared below can only come from the file.
    DFTSet = {};
    ScriptedMessageBoxes none;
    LoadSetFile();
    // This compares by text, which cannot tell the number 1234 from the string "1234". The two
    // checks after the loop therefore look at the stored type.
    for (int i = 0; i < SettingCount; ++i) {
        EXPECT_EQ(SettingText(DFTSet[i].value1), SettingText(saved[i].value1)) << i;
        EXPECT_EQ(SettingText(DFTSet[i].value2), SettingText(saved[i].value2)) << i;
    }
    EXPECT_EQ(DFTSet[cZiHao].value1.typeId(), QMetaType::Double);
    EXPECT_EQ(DFTSet[5].value2, QVariant(1234.0));
}

TEST_F(SettingsStoreTest, LinesLandOnTheEntryTheyName)
{
    // The key is the file position and the text names the entry. Position 33 holds "34/2/5,abc",
    // so entry 34 becomes 2.0 and "5,abc", while position 34 fills entry 33 with 200.0 and an
    // empty text. The word line stands after the line of entry 0, so its x and y replace what that
    // line set.
    QByteArray file = defaultFileWith({
        {33, "34/2/5,abc"},          // out of order: a later entry on an earlier line
        {34, "33/200/"},             // number and empty text
        {5, "word/x/y"},             // a word names entry 0
        {41, "41/3/1"},              // numbers on the sort line leave entry 41 alone
    });
    file.replace("\r\n", "\n"); // LF line ends read the same
    test::writeFile(SettingsFilePath(), file);
    // These texts differ both from the default "6,-1,-1,-1" and from the 3 and 1 on the file's
    // sort line. Finding them after the load shows that the line changed nothing.
    DFTSet[cSouSuoPaiXu] = {QStringLiteral("7,-1,-1,-1"), QStringLiteral("1,-1,-1,-1")};

    ScriptedMessageBoxes none;
    LoadSetFile();
    EXPECT_EQ(DFTSet[cMeiYeTiShu].value1, QVariant(200.0));
    // An empty part becomes an empty string, which is a different QVariant from an unset one.
    EXPECT_EQ(DFTSet[cMeiYeTiShu].value2, QVariant(QString()));
    EXPECT_EQ(DFTSet[cChaRuTiHao].value1, QVariant(2.0));
    EXPECT_EQ(DFTSet[cChaRuTiHao].value2, QVariant(QStringLiteral("5,abc")));
    // A comma list does not parse as one number, so it stays text.
    EXPECT_EQ(DFTSet[cTiMuDanAnPaiBan].value2, QVariant(QStringLiteral("0,0,0,0")));
    EXPECT_EQ(DFTSet[0].value1, QVariant(QStringLiteral("x")));
    EXPECT_EQ(DFTSet[0].value2, QVariant(QStringLiteral("y")));
    EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value1), QStringLiteral("7,-1,-1,-1"));
    EXPECT_EQ(SettingText(DFTSet[cSouSuoPaiXu].value2), QStringLiteral("1,-1,-1,-1"));
}

// A fallback text of the export settings may hold "," and "/": the second value is the rest of the
// line, read back as written.
TEST_F(SettingsStoreTest, SecondValueIsTheRestOfTheLine)
{
    // The first slash ends the entry number and the second ends the first value. What follows is
    // kept whole: "38/2/5,第/1,2/题" gives 2 and "5,第/1,2/题", and "40/1//" gives 1 and "/".
    test::writeFile(SettingsFilePath(), defaultFileWith({{38, "38/2/5,第/1,2/题"}, {40, "40/1//"}}));
    ScriptedMessageBoxes none;
    LoadSetFile();
    EXPECT_EQ(DFTSet[cChaRuTiHaoDC].value2, QVariant(QStringLiteral("5,第/1,2/题")));
    EXPECT_EQ(DFTSet[cChaRuTiMuXinXiDC].value2, QVariant(QStringLiteral("/")));

    DFTSet[cChaRuTiHaoDC].value2 = QStringLiteral("1,a/b/c");
    SaveSet();
    // Cleared so that the last check depends on the saved line and not on the value still in
    // memory.
    DFTSet[cChaRuTiHaoDC].value2 = QVariant();
    LoadSetFile();
    EXPECT_EQ(DFTSet[cChaRuTiHaoDC].value2, QVariant(QStringLiteral("1,a/b/c")));
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideAndDefaultsUsed)
{
    struct Case {
        const char* what;
        std::map<int, QByteArray> lines;
        int keepLines; // cut the file after this many lines (-1: whole)
    };
    // The lines before the damage are well formed, and the first one carries the changed value
    // 999. Since entry 0 must still come back as 750, one bad line makes the load drop the file as
    // a whole instead of keeping the entries read before it.
    const Case cases[] = {
        {"too few lines", {}, 10},
        {"line of two parts", {{7, "7/是"}}, -1},
        {"entry beyond 41", {{7, "50/是/100"}}, -1},
        {"negative entry", {{7, "-1/是/100"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes a fresh default file in each round, so the damage of one case does not carry over
        // into the next.
        QByteArray damaged = defaultFileWith(c.lines);
        if (c.keepLines >= 0)
            damaged = damaged.split('\n').mid(0, c.keepLines).join('\n');
        damaged.replace("0/是/750", "0/是/999"); // a user value that must survive somewhere
        test::writeFile(SettingsFilePath(), damaged);
        // Removes the copy kept by the previous round, so the comparison below sees a copy made in
        // this one.
        QFile::remove(SettingsFilePath() + QStringLiteral(".bad"));

        DFTSet = {};
        ScriptedMessageBoxes boxes{Answer::Ok};
        LoadSetFileInBoxes();
        EXPECT_EQ(boxes.shown().size(), 1);
        // The copy must match byte for byte, including the 999 that the new default file no longer
        // has.
        EXPECT_EQ(test::fileBytes(SettingsFilePath() + QStringLiteral(".bad")), damaged);
        expectDefaults();
        EXPECT_TRUE(test::fileBytes(SettingsFilePath()).startsWith("0/是/750\r\n"));
    }
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsReported)
{
    // A folder where the file should be: it exists but reads as no file.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
    ScriptedMessageBoxes boxes{Answer::Ok};
    LoadSetFileInBoxes();
    // A fatal check, because the next line indexes the list of boxes.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.endsWith(
        QStringLiteral("加载设置文件出错！\n\n系统将载入默认设置作为当前设置。")));
    expectDefaults();
}

TEST_F(SettingsStoreTest, AFileFromAnOlderInstallationReadsAsGb18030AndIsWrittenAsUtf8)
{
    QByteArray file = defaultFileWith({{cZiHao, "30/12/"}});
    // "黑体" in GBK, as an older installation wrote it.
    file.replace("30/12/", QByteArray("30/12/") + QByteArray::fromHex("badacce5"));
    // The byte BA cannot begin a UTF-8 character, so this file as a whole is not valid UTF-8. Its
    // other lines still hold UTF-8 bytes, which is why the test looks at entry 30 alone.
    test::writeFile(SettingsFilePath(), file);
    ScriptedMessageBoxes none;
    LoadSetFile();
    EXPECT_EQ(SettingText(DFTSet[cZiHao].value2), QStringLiteral("黑体"));
    SaveSet();
    EXPECT_TRUE(test::fileBytes(SettingsFilePath()).contains("30/12/黑体\r\n"));
}

// Gives the program's bank a known field list, f0 to f28, with three real names in it. Index 28 is
// thus the last valid sort key and 29 the first one beyond the list.
class OrderByTest : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        bank.FieldNames.clear();
        for (int i = 0; i < 29; ++i)
            bank.FieldNames << QStringLiteral("f%1").arg(i);
        bank.FieldNames[2] = QStringLiteral("章");
        bank.FieldNames[6] = QStringLiteral("题型");
        bank.FieldNames[7] = QStringLiteral("题目文本");
        // A marker that tells a call which left the clause alone from one which set it to an empty
        // string.
        bank.OrderBySQL = QStringLiteral("unchanged");
    }
    void TearDown() override { test::closeBank(bank); }

    // Runs one sort setting from DFTSet to the bank's clause. The returned text is whatever the
    // bank holds afterwards, so a failed call gives back the earlier clause.
    QString orderBy(const QString& keys, const QString& directions)
    {
        DFTSet[cSouSuoPaiXu] = {keys, directions};
        GetOrderByInBox(ProgramBank());
        return bank.OrderBySQL;
    }

    // A reference, so the field names set here are the ones the code under test reads.
    OpenBank& bank = ProgramBank();
};

TEST_F(OrderByTest, KeysAndDirections)
{
    struct Case {
        const char* keys;
        const char* directions;
        QString clause;
    };
    // Key and direction pair up by position, and a key of -1 is skipped together with its
    // direction. For "0,-1,2,-1" with "1,1,0,0", f0 takes the first 1 and sorts desc, the second
    // pair drops out, and 章 takes 0 and sorts ASC. A direction of -1 beside a used key also gives
    // ASC. Four skipped keys give an empty clause, not the old one.
    const Case cases[] = {
        {"6,-1,-1,-1", "0,-1,-1,-1", QStringLiteral(" Order By +题型 COLLATE zh ASC")},
        {"6,2,-1,-1", "1,0,0,0", QStringLiteral(" Order By +题型 COLLATE zh desc,+章 COLLATE zh ASC")},
        {"-1,7,-1,-1", "0,1,0,0", QStringLiteral(" Order By +题目文本 COLLATE zh desc")},
        {"7,-1,-1,-1", "-1,0,0,0", QStringLiteral(" Order By +题目文本 COLLATE zh ASC")},
        {"0,-1,2,-1", "1,1,0,0", QStringLiteral(" Order By +f0 desc,+章 COLLATE zh ASC")},
        // Numbers and dates keep their own order.
        {"6,2,7,28", "0,1,0,1", QStringLiteral(" Order By +题型 COLLATE zh ASC,+章 COLLATE zh desc,+题目文本 COLLATE zh ASC,+f28 desc")},
        {"4,17,22,-1", "0,1,0,0", QStringLiteral(" Order By +f4 ASC,+f17 desc,+f22 ASC")},
        {"-1,-1,-1,-1", "0,0,0,0", QString()},
    };
    ScriptedMessageBoxes none;
    for (const Case& c : cases)
        EXPECT_EQ(orderBy(QString::fromUtf8(c.keys), QString::fromUtf8(c.directions)), c.clause) << c.keys;
}

TEST_F(OrderByTest, NamesThatAreNoPlainIdentifierAreQuoted)
{
    // The space and the quote force quoting, and the inner quote is doubled: a b"c becomes "a
    // b""c".
    bank.FieldNames[3] = QStringLiteral("a b\"c");
    ScriptedMessageBoxes none;
    EXPECT_EQ(orderBy(QStringLiteral("3,-1,-1,-1"), QStringLiteral("0,0,0,0")),
              QStringLiteral(" Order By +\"a b\"\"c\" COLLATE zh ASC"));
}

TEST_F(OrderByTest, BadSortEntryShowsTheErrorBoxAndKeepsTheClause)
{
    const std::pair<const char*, const char*> cases[] = {
        {"6,-1,-1,-1", "2,0,0,0"}, // direction above 1
        {"29,-1,-1,-1", "0,0,0,0"}, // beyond the field list
        {"6,-1", "0,0,0,0"},        // fewer than four parts
    };
    for (const auto& [keys, directions] : cases) {
        // One answer is scripted for each round, as a bad entry is expected to show exactly one
        // box.
        ScriptedMessageBoxes boxes{Answer::Cancel};
        EXPECT_EQ(orderBy(QString::fromUtf8(keys), QString::fromUtf8(directions)), QStringLiteral("unchanged"))
            << keys;
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub GetOrderBy/MdlSYS")));
    }
}

} // namespace

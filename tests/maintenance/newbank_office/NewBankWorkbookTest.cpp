// Information workbooks through the office: the shipped sample, each sheet's end, "'" → "′", one
// sheet only, a bad table name, and the new bank window importing the workbook its box shows.
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"

#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "maintenance/NewBank.h"
#include "maintenance/frmXinJianTiKu.h"
#include "platform/db/Database.h"
#include "platform/office/SheetDoc.h"
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureBank.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quor::test {
namespace {

const auto* const kEnv = addOfficeTestEnv();

// A workbook of named sheets, each a block of rows from A1.
QString workbook(const QString& path, const QList<QPair<QString, QList<QVariantList>>>& sheets)
{
    office::SheetDoc book = office::SheetDoc::create(false);
    while (book.sheetCount() < sheets.size())
        book.addSheet();
    for (int i = 0; i < sheets.size(); ++i) {
        book.setSheetName(i + 1, sheets[i].first);
        // Rows go whole: empty cells as empty texts.
        QList<QVariantList> rows = sheets[i].second;
        qsizetype width = 0;
        for (const QVariantList& r : rows)
            width = std::max(width, r.size());
        for (QVariantList& r : rows)
            while (r.size() < width)
                r << QString();
        book.setCells(i + 1, 1, 1, rows);
    }
    book.saveAs(path);
    book.close();
    return path;
}

QString sample()
{
    return QDir(qEnvironmentVariable("QUOR_DATA_DIR")).filePath(QStringLiteral("示例信息文件.xls"));
}

TEST(NewBankWorkbook, TheSampleReadsWhole)
{
    const BankWorkbook b = ReadBankWorkbook(sample());
    ASSERT_EQ(b.chapters.size(), 6);
    EXPECT_EQ(b.chapters[0], (QStringList{QStringLiteral("人教版"), QStringLiteral("第一章 有理数"), QStringLiteral("1.1 正数和负数")}));
    EXPECT_TRUE(b.points.contains(QStringLiteral("整式的′加减′")));
    ASSERT_EQ(b.lists.size(), 4);
    EXPECT_EQ(b.lists[0].first, QStringLiteral("题型"));
    EXPECT_EQ(b.lists[0].second.size(), 4);
    EXPECT_EQ(b.lists[1].second.size(), 5);
    EXPECT_EQ(b.lists[3].second, (QStringList{QStringLiteral("七年级"), QStringLiteral("八年级"), QStringLiteral("九年级")}));
}

TEST(NewBankWorkbook, EachSheetEndsWhereItSays)
{
    QTemporaryDir dir;
    const QString path = workbook(dir.filePath(QStringLiteral("b.xlsx")),
                                  {{QStringLiteral("其它"),
                                    {{QStringLiteral("题型"), QStringLiteral("难度"), QString(), QStringLiteral("年级")},
                                     {QStringLiteral("选择'题"), 1.0},
                                     {QString(), QStringLiteral("难")},
                                     {QStringLiteral("填空题")}}},
                                   {QStringLiteral("章节"),
                                    {{QStringLiteral("教材版本")},
                                     {QStringLiteral("人教'版"), QStringLiteral("一章")},
                                     {QString(), QStringLiteral("二章"), QStringLiteral("节")},
                                     {QStringLiteral("后面"), QStringLiteral("不读")}}},
                                   {QStringLiteral("别的"), {{QStringLiteral("x")}, {QStringLiteral("y")}}},
                                   {QStringLiteral("知识点"), {{QStringLiteral("知识点")}, {QStringLiteral("第四张不读")}}}});
    const BankWorkbook b = ReadBankWorkbook(path);
    // 其它: the header run ends at its empty cell; each column at its first empty cell; numbers as text.
    ASSERT_EQ(b.lists.size(), 2);
    EXPECT_EQ(b.lists[0].second, QStringList{QStringLiteral("选择′题")});
    EXPECT_EQ(b.lists[1].second, (QStringList{QStringLiteral("1"), QStringLiteral("难")}));
    // 章节 ends at the first empty column A; a missing 节 is "".
    EXPECT_EQ(b.chapters, (QList<QStringList>{{QStringLiteral("人教′版"), QStringLiteral("一章"), QString()}}));
    // Only the first three sheets count.
    EXPECT_TRUE(b.points.isEmpty());

    const QString one = workbook(dir.filePath(QStringLiteral("one.xls")),
                                 {{QStringLiteral("知识点"), {{QStringLiteral("知识点")}, {QStringLiteral("勾股定理")}}}});
    const BankWorkbook b1 = ReadBankWorkbook(one);
    EXPECT_EQ(b1.points, QStringList{QStringLiteral("勾股定理")});
    EXPECT_TRUE(b1.chapters.isEmpty());

    const QString bad = workbook(dir.filePath(QStringLiteral("bad.xlsx")),
                                 {{QStringLiteral("其它"), {{QStringLiteral("题型"), QStringLiteral("timu")}, {QStringLiteral("a"), QStringLiteral("b")}}}});
    try {
        ReadBankWorkbook(bad);
        ADD_FAILURE() << "a bad table name was read";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), BadListTableText(2, QStringLiteral("timu")));
    }
}

TEST(NewBankWorkbook, WindowImportsTheWorkbookItsBoxShows)
{
    QTemporaryDir dir;
    AppDir = QFileInfo(FixtureBank::templatePath()).absolutePath() + u'/';
    frmXinJianTiKu w(ProgramBank());
    QStringList asked;
    w.FileDialog = [&](const QString& filter, int mode) {
        asked << QStringLiteral("%1:%2").arg(mode).arg(filter);
        return mode == 1 ? dir.filePath(QStringLiteral("a.TDB")) : QString();
    };
    w.Command3_Click();
    EXPECT_EQ(w.Text2->text(), dir.filePath(QStringLiteral("a.TDB")));
    w.Text1->setText(QStringLiteral("示例"));
    w.Combo1->setCurrentIndex(2);
    w.Combo2->setCurrentIndex(2);
    w.Text4->setText(sample()); // typed
    w.Command5_Click();          // a cancelled browse keeps the box
    EXPECT_EQ(w.Text4->text(), sample());
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        ASSERT_TRUE(w.Command1_Click());
        EXPECT_EQ(boxes.shown().value(0).text, kNewBankDone);
    }
    {
        db::Database conn;
        conn.open(dir.filePath(QStringLiteral("a.TDB")));
        EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from 章节")).toInt(), 6);
        EXPECT_EQ(conn.scalar(QStringLiteral("select id from tkbz where 编号=2")).toString(), QStringLiteral("示例"));
    }
    // A second bank in the same folder is refused; with an empty box it imports nothing.
    w.Text2->setText(dir.filePath(QStringLiteral("b.TDB")));
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        EXPECT_FALSE(w.Command1_Click());
        EXPECT_EQ(boxes.shown().value(0).text, kOtherBankFolder);
    }
    QTemporaryDir other;
    w.Text2->setText(other.filePath(QStringLiteral("b.TDB")));
    w.Text4->clear();
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        ASSERT_TRUE(w.Command1_Click());
    }
    db::Database conn;
    conn.open(other.filePath(QStringLiteral("b.TDB")));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from 章节")).toInt(), 0);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("1:") + TDBFilter, QStringLiteral("2:Excell文件(*.xls;*.xlsx)|*.xls;*.xlsx|")}));
}

} // namespace
} // namespace quor::test

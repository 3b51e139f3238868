// The chapter tab's workbook buttons through the office: export, batch add, batch change.
#include "core/bankwrites/BankRows.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"

#include "maintenance/ChapterWorkbooks.h"
#include "maintenance/FormZJWH.h"
#include "platform/office/SheetDoc.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QTemporaryDir>

namespace quor::test {
namespace {

// The initialiser runs during static initialisation, before main, so the office environment is
// requested before a test body starts.
const auto* const kEnv = addOfficeTestEnv();

using ui::Answer;

// Drives the form's button handlers without a user. A test puts file paths in answers and scripts
// the message boxes, calls a CommandN_Click, then checks the box texts, the tables and the
// workbook read back from disk. The handlers ask for a file through FileDialog, which the fixture
// replaces, so the paths must be queued before the click.
class Workbooks : public BankRows {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the form is constructed on the program bank.
        BankRows::SetUp();
        form = std::make_unique<FormZJWH>(ProgramBank());
        // Logs each request as "mode:filter" and hands out the queued paths from the front. An
        // empty queue returns an empty string, which the form sees as a cancelled dialog.
        form->FileDialog = [this](const QString& filter, int mode) {
            requests << QStringLiteral("%1:%2").arg(mode).arg(filter);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    void TearDown() override
    {
        // The batch change leaves its workbook open in the form, so it is closed here while the
        // form still exists. A form that opened none has a null XlBook and is skipped.
        if (!form->XlBook.isNull())
            form->XlBook.close();
        form.reset();
    }
    void addChapter(const QVariant& e, const QVariant& c, const QVariant& s)
    {
        exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"), {e, c, s});
    }
    // ifnull keeps NULL apart from an empty string, and it is needed for the joining too: in
    // SQLite || with a NULL operand gives NULL, which would lose the whole row. Sorting by 编号 puts
    // appended chapters after the existing ones.
    static QStringList chapterRows()
    {
        return texts(QStringLiteral("select ifnull(教材版本,'<null>')||'|'||ifnull(章,'<null>')||'|'||ifnull(节,'<null>') "
                                    "from 章节 order by 编号"));
    }
    // Entry i of rows lands on sheet row i + 1. An empty entry writes nothing but still uses up
    // its row number, which is how a test makes a gap in the sheet.
    QString workbook(const QString& name, const QList<QVariantList>& rows, const QString& sheet = QString())
    {
        const QString path = dir.filePath(name);
        office::SheetDoc book = office::SheetDoc::create(false);
        if (!sheet.isEmpty())
            book.setSheetName(1, sheet);
        // Row by row, as wide as each row: the office stops when a written row ends in empty cells.
        for (int i = 0; i < rows.size(); ++i)
            if (!rows[i].isEmpty())
                book.setCells(1, i + 1, 1, {rows[i]});
        book.saveAs(path);
        book.close();
        return path;
    }
    // Reads through ReadChapterRows, three columns wide, so an export is checked with the
    // program's own reader. The sheet names are fetched only when the caller passes a list.
    static QList<QStringList> readBack(const QString& path, QStringList* sheets = nullptr)
    {
        office::SheetDoc book = office::SheetDoc::open(path, false);
        if (sheets)
            *sheets = book.sheetNames();
        const QList<QStringList> rows = ReadChapterRows(book, 3);
        book.close();
        return rows;
    }

    QTemporaryDir dir;
    std::unique_ptr<FormZJWH> form;
    QStringList answers;
    QStringList requests;
};

TEST_F(Workbooks, ExportWritesOneSheetOrderedBySectionWithNullsEmpty)
{
    addChapter(QStringLiteral("人教版"), QStringLiteral("第二章"), QStringLiteral("2.1 函数"));
    addChapter(QStringLiteral("北师大版"), QStringLiteral("O'第一章"), QStringLiteral("1.1 集合"));
    addChapter(QStringLiteral("人教版"), QVariant(), QVariant());
    // The rows go in as 2.1, 1.1, NULL and are expected as NULL, 1.1, 2.1: sorted by 节, with
    // SQLite placing NULL first. The NULL cells come back as empty strings.
    const QList<QStringList> expected = {
        {"人教版", "", ""}, {"北师大版", "O'第一章", "1.1 集合"}, {"人教版", "第二章", "2.1 函数"}};
    for (const QString& name : {QStringLiteral("a.xlsx"), QStringLiteral("b.xls"), QStringLiteral("c")}) {
        SCOPED_TRACE(name.toStdString());
        // One answer is enough for a new file: the completion box is the sole box, as the size
        // check below confirms.
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        answers = {dir.filePath(name)};
        form->Command7_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("导出章节 完成！"));
        // A name typed without an extension is saved with .xlsx added.
        const QString written = name == QLatin1String("c") ? dir.filePath("c.xlsx") : dir.filePath(name);
        QStringList sheets;
        EXPECT_EQ(readBack(written, &sheets), expected);
        EXPECT_EQ(sheets, QStringList{"章节"});
    }
    // Only the workbooks: no temporary file left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.xlsx", "b.xls", "c.xlsx"}));
    EXPECT_EQ(requests.first(), QStringLiteral("1:Excel文件|*.xls;*.xlsx"));

    // Over an existing file: asked first; Cancel keeps it.
    ui::ScriptedMessageBoxes boxes{Answer::Cancel};
    answers = {dir.filePath("a.xlsx")};
    // Emptying the table first makes the check meaningful: an overwrite would leave no rows, so
    // reading 3 back shows the old file survived.
    exec(QStringLiteral("delete from 章节"));
    form->Command7_Click();
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("文件已存在，是否覆盖？"));
    EXPECT_EQ(readBack(dir.filePath("a.xlsx")).size(), 3);
    // An empty table gives an empty sheet named 章节.
    ui::ScriptedMessageBoxes again{Answer::Ok, Answer::Ok};
    answers = {dir.filePath("a.xlsx")};
    form->Command7_Click();
    QStringList sheets;
    EXPECT_TRUE(readBack(dir.filePath("a.xlsx"), &sheets).isEmpty());
    EXPECT_EQ(sheets, QStringList{"章节"});
}

TEST_F(Workbooks, BatchAddOfAnExportAppendsEveryChapterAgain)
{
    addChapter(QStringLiteral("人教版"), QStringLiteral("第一章"), QStringLiteral("1.1"));
    addChapter(QStringLiteral("人教版"), QStringLiteral("第一章"), QVariant());
    const QString path = dir.filePath("x.xls");
    ExportChapters(path, ChapterExportRows(ProgramBank()));
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    answers = {path};
    form->Command6_Click();
    EXPECT_EQ(boxes.shown().value(0).text, QStringLiteral("批量添加 章节  完成！共添加 2 个章节。"));
    // The export sorts by 节, so the chapter without a section is appended before 1.1. It returns
    // as an empty string, not NULL, because a workbook cell does not keep the difference. Existing
    // chapters are not matched, so the table grows from 2 to 4.
    EXPECT_EQ(chapterRows(), (QStringList{"人教版|第一章|1.1", "人教版|第一章|<null>", "人教版|第一章|", "人教版|第一章|1.1"}));
    EXPECT_EQ(requests.first(), QStringLiteral("2:Excel文件|*.xls;*.xlsx"));
}

// A workbook of the new-bank layout: its first sheet lists knowledge points, not chapters.
TEST_F(Workbooks, BatchAddReadsTheChapterSheetWhereverItIs)
{
    const QString path = dir.filePath("bank.xlsx");
    {
        office::SheetDoc book = office::SheetDoc::create(false);
        book.setSheetName(1, QStringLiteral("知识点"));
        // Two rows here against one on the 章节 sheet: reading the wrong sheet would show up as a
        // count of 2.
        book.setCells(1, 1, 1, {{"集合的概念"}, {"函数的单调性"}});
        book.setCells(book.addSheet(QStringLiteral("章节")), 1, 1, {{"人教版", "第一章", "1.1"}});
        book.saveAs(path);
        book.close();
    }
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    answers = {path};
    form->Command6_Click();
    EXPECT_EQ(boxes.shown().value(0).text, QStringLiteral("批量添加 章节  完成！共添加 1 个章节。"));
    EXPECT_EQ(chapterRows(), QStringList{"人教版|第一章|1.1"});
}

TEST_F(Workbooks, BatchChangeAppliesRowsInOrderInOneTransaction)
{
    addChapter(QStringLiteral("X"), QStringLiteral("c"), QStringLiteral("s"));
    addChapter(QStringLiteral("Y"), QStringLiteral("c"), QStringLiteral("s"));
    addChapter(QStringLiteral("O'K"), QStringLiteral("1"), QStringLiteral("2"));
    exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (1,'X','c','s'), (2,'Y','c','s'), (3,'O''K','1','2')"));
    // Row 1 turns X into Y, so row 2 finds two chapters at Y and moves both to Z. Row 3 has
    // numeric cells: 1.0 and 2.0 must match the texts "1" and "2", while 2.5 is stored as "2.5".
    // Row 4 matches nothing and adds nothing.
    const QString path = workbook(QStringLiteral("change.xlsx"),
                                  {{"X", "c", "s", "Y", "c", "s"},
                                   {"Y", "c", "s", "Z", "c", "s"},
                                   {"O'K", 1.0, 2.0, "O'K", "第1章", 2.5},
                                   {"无", "无", "无", "A", "B", "C"}});
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Ok};
        answers = {path};
        form->Command5_Click();
        // Adding up the matches row by row would give 1 + 2 + 1 = 4; the reported count is 3, for
        // chapters and questions alike.
        EXPECT_EQ(boxes.shown().value(1).text, QStringLiteral("批量修改 章节  完成！共修改 3 个章节、3 道题目。"));
    }
    EXPECT_EQ(chapterRows(), (QStringList{"Z|c|s", "Z|c|s", "O'K|第1章|2.5"}));
    EXPECT_EQ(texts(QStringLiteral("select 教材版本||章||节 from timu order by 库编号")),
              (QStringList{"Zcs", "Zcs", "O'K第1章2.5"}));
    // The workbook stays open for the teacher.
    EXPECT_TRUE(form->XlBook.answers());
    form->XlBook.close();

    // A database failure on the last row: nothing changed, no completion box.
    const QStringList before = chapterRows();
    // SQLite's raise(abort) undoes just the failing statement. The first row's change from Z to W
    // would therefore remain unless the whole transaction is rolled back.
    exec(QStringLiteral("create trigger refuse before update on timu when new.教材版本='坏' "
                        "begin select raise(abort, 'refused'); end"));
    const QString failing =
        workbook(QStringLiteral("fail.xls"), {{"Z", "c", "s", "W", "c", "s"}, {"O'K", "第1章", "2.5", "坏", "c", "s"}});
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Cancel};
        answers = {failing};
        form->Command5_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_TRUE(boxes.shown()[1].text.contains(db::kDbRefusedText));
    }
    EXPECT_EQ(chapterRows(), before);
}

// A workbook given by mistake must not empty the places: a row without a new edition refuses the
// whole workbook, and a sound one says what it will change and waits for 是.
TEST_F(Workbooks, BatchChangeRefusesRowsWithoutANewEditionAndAsksFirst)
{
    const QString refusal = QStringLiteral("以下各行的新教材版本（D 列）为空，批量修改 章节 未执行：\n");
    QList<QVariantList> exported = {{"X", "c", "s"}, {"Y", "c", "t"}};
    QString exportedRows = QStringLiteral("第 1 行：X\\c\\s\n第 2 行：Y\\c\\t\n");
    // Adds rows 3 to 12, making 12 faulty rows in all. The message lists the first 10 and then
    // gives the total, so the expected text stops growing at 10.
    for (int i = 3; i <= 12; ++i) {
        exported.append({"W", "w", i});
        if (i <= 10)
            exportedRows += QStringLiteral("第 %1 行：W\\w\\%1\n").arg(i);
    }
    const QStringList untouched = {"X|c|s", "Y|c|t"};
    // Each case gives the sheet rows, the scripted answers, the exact box texts in order and the
    // chapters left at the end.
    struct Case {
        const char* name;
        QList<QVariantList> rows;
        QList<Answer> answers;
        QStringList boxes;
        QStringList chapters; // 章节 afterwards; timu holds one question at each
    } cases[] = {
        {"three columns", exported, {Answer::Ok}, {refusal + exportedRows + QStringLiteral("……共 12 行")}, untouched},
        {"D empty in row 2",
         {{"X", "c", "s", "Z", "c", "s"}, {"Y", "c", "t", QVariant(), "c", "t"}},
         {Answer::Ok},
         {refusal + QStringLiteral("第 2 行：Y\\c\\t")},
         untouched},
        {"D-F filled, 否",
         {{"X", "c", "s", "Z", "c", "s"}, {"Y", "c", "t", "Z", "c", "t"}},
         {Answer::No},
         {QStringLiteral("将修改 2 个章节、2 道题目，是否继续？")},
         untouched},
        {"D-F filled, 是",
         {{"X", "c", "s", "Z", "c", "s"}, {"Y", "c", "t", "Z", "c", "t"}},
         {Answer::Yes, Answer::Ok},
         {QStringLiteral("将修改 2 个章节、2 道题目，是否继续？"), QStringLiteral("批量修改 章节  完成！共修改 2 个章节、2 道题目。")},
         {"Z|c|s", "Z|c|t"}},
        // Reading stops at the first row whose column A is empty: row 3 is never read.
        {"an empty row, then an empty D",
         {{"X", "c", "s", "Z", "", ""}, {}, {"Y", "c", "t"}},
         {Answer::Yes, Answer::Ok},
         {QStringLiteral("将修改 1 个章节、1 道题目，是否继续？"), QStringLiteral("批量修改 章节  完成！共修改 1 个章节、1 道题目。")},
         {"Z||", "Y|c|t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are reset to the same two places, so a case does not depend on what the
        // previous one changed.
        exec(QStringLiteral("delete from 章节"));
        exec(QStringLiteral("delete from timu"));
        addChapter(QStringLiteral("X"), QStringLiteral("c"), QStringLiteral("s"));
        addChapter(QStringLiteral("Y"), QStringLiteral("c"), QStringLiteral("t"));
        exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (1,'X','c','s'), (2,'Y','c','t')"));
        const QString path = workbook(QString::fromUtf8(c.name) + QStringLiteral(".xlsx"), c.rows);
        ui::ScriptedMessageBoxes boxes;
        for (Answer a : c.answers)
            boxes.answer(a);
        answers = {path};
        form->Command5_Click();
        QStringList shown;
        for (const ui::MessageBox& b : boxes.shown())
            shown << b.text;
        EXPECT_EQ(shown, c.boxes);
        // A leftover answer would mean that an expected box never appeared.
        EXPECT_EQ(boxes.pending(), 0);
        EXPECT_EQ(chapterRows(), c.chapters);
        // The questions must follow their chapters, so both tables are compared with the same
        // list. A NULL part would make the joined text NULL, so this also shows that emptied
        // places hold empty strings.
        EXPECT_EQ(texts(QStringLiteral("select 教材版本||'|'||章||'|'||节 from timu order by 库编号")), c.chapters);
        form->XlBook.close();
    }
}

TEST_F(Workbooks, EmptyA1CancelAndMissingFileChangeNothing)
{
    addChapter(QStringLiteral("X"), QStringLiteral("c"), QStringLiteral("s"));
    // Cells B1 to F1 are filled, so it is the empty A1 alone that makes the sheet count as having
    // no chapters. The sheet gets its own name because the message quotes it.
    const QString empty = workbook(QStringLiteral("empty.xlsx"), {{QVariant(), "c", "s", "Y", "c", "s"}}, QStringLiteral("空表"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        answers = {empty, empty};
        form->Command5_Click();
        form->Command6_Click();
        EXPECT_EQ(boxes.pending(), 0);
        // Nothing was read: the box says so instead of 完成.
        for (const ui::MessageBox& b : boxes.shown())
            EXPECT_EQ(b.text, QStringLiteral("工作表“空表”中没有章节（A1 单元格为空），未作任何修改。"));
    }
    EXPECT_EQ(chapterRows(), QStringList{"X|c|s"});
    {
        ui::ScriptedMessageBoxes boxes; // a cancelled dialog shows nothing
        answers = {};
        form->Command5_Click();
        form->Command6_Click();
        form->Command7_Click();
    }
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    const QString missing = dir.filePath("none.xls");
    answers = {missing, missing};
    form->Command5_Click();
    form->Command6_Click();
    // Index 1 is the box from the batch add, the second of the two clicks.
    EXPECT_EQ(boxes.shown().value(1).text, QStringLiteral("文件不存在：") + missing);
    EXPECT_EQ(chapterRows(), QStringList{"X|c|s"});
}

} // namespace
} // namespace quor::test

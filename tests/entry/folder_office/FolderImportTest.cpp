// The paper-folder import window on folders of office-made papers: the listing, ticks, corrections,
// the pick lists and the storing of whole papers into the original-paper library.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MDLWord.h"
#include "core/bank/OpenBank.h"
#include "core/windows/FileChooser.h"
#include "core/windows/FormJDT.h"
#include "entry/FormLuRuShiJuan.h"
#include "entry/FormLuRuShiJuanGrid.h"
#include "entry/LRSJK.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/office/WordDoc.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/GridClicks.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/WindowCentre.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <tuple>

using namespace quor;
using test::ProgramBank;
using namespace quor::entry;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

const QString kPaperA = QStringLiteral("2023年北京海淀区高三第一学期期末考试");

class FolderImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        ProgramBank().FieldNames = ProgramBank().DBCn.columns(QStringLiteral("timu"));
        window = new FormLuRuShiJuan(ProgramBank());
    }
    void TearDown() override
    {
        window->DocLRSJ.close();
        delete window;
        FileFault = nullptr;
    }

    // A Word file of text, made by the office: Word 97 for ".doc", Word 2007 for ".docx" (any case).
    QString paper(const QString& name, const QString& text, QTemporaryDir* in = nullptr)
    {
        const QString path = (in ? in : &folder)->filePath(name);
        office::WordDoc d = office::WordDoc::createHidden();
        d.setText(text);
        if (name.toLower().endsWith(QLatin1String(".docx")))
            d.saveAs(path, QStringLiteral("MS Word 2007 XML"));
        else
            d.saveAsWord97(path);
        d.close();
        return path;
    }

    // The folder of the tests below: three papers, two answers, and files that are no papers.
    void makeFolder()
    {
        paper(kPaperA + ".doc", QStringLiteral("一、选择题\r1．甲"));
        paper(kPaperA + QStringLiteral("答案.doc"), QStringLiteral("1．A"));
        paper(kPaperA + QStringLiteral("参考答案.doc"), QStringLiteral("不用的答案"));
        paper(QStringLiteral("B卷.DOCX"), QStringLiteral("乙卷正文"));
        paper(QStringLiteral("b卷参考答案.docx"), QStringLiteral("乙卷答案"));
        paper(QStringLiteral("C卷.doc"), QStringLiteral("丙卷正文"));
        paper(QStringLiteral("C卷答案.docx"), QStringLiteral("另一种格式的答案"));
        test::writeFile(folder.filePath(QStringLiteral("说明.txt")), "x");
        test::writeFile(folder.filePath(QStringLiteral("README")), "x");
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        test::writeFile(folder.filePath(QStringLiteral("sub/D.doc")), "x");
    }

    void clickCell(int row, int col) { test::clickGridCell(grid(), row, col); }

    QString cell(int r, int c) const { return window->MSFlexGrid1->textMatrix(r, c); }
    ui::FlexGrid& grid() { return *window->MSFlexGrid1; }

    QVariantList sjkRow(qint64 id)
    {
        const QList<QVariantList> rows = ProgramBank().DBCn.rows(QStringLiteral("select * from sjk where 库编号=?"), {id});
        return rows.isEmpty() ? QVariantList() : rows.front();
    }
    qint64 sjkCount() { return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from sjk")).toLongLong(); }

    test::FixtureStoreBank bank;
    QTemporaryDir folder;
    FormLuRuShiJuan* window = nullptr;
};

} // namespace

// Opened from the main window's menu, the window opens centred on it.
TEST_F(FolderImport, OpensCentredOnTheMainWindow)
{
    QMainWindow main;
    test::showOffCentre(main);
    EXPECT_EQ(FormLuRuShiJuan::showNew(ProgramBank()), window);
    EXPECT_TRUE(test::centredOn(*window, main));
}

TEST_F(FolderImport, ListingPairsAnswersAndSkipsWhatIsNoPaper)
{
    makeFolder();
    ScriptedFileChooser chooser{folder.path()};
    window->Command2_Click();
    EXPECT_EQ(chooser.requests().at(0).title, QStringLiteral("选择试卷所在的文件夹"));
    EXPECT_EQ(window->PaperFolder, folder.path());

    EXPECT_EQ(grid().cols(), kPaperCols);
    EXPECT_EQ(grid().rows(), kPaperRows);
    EXPECT_EQ(cell(0, 13), QStringLiteral("地区"));
    EXPECT_EQ(cell(0, 29), QStringLiteral("题目文件"));
    EXPECT_EQ(cell(0, 31), QStringLiteral("选择"));
    EXPECT_EQ(PaperRows(grid(), false), (QList<int>{1, 2, 3}));
    struct Row {
        QString paper, answer, title;
    };
    // Name order; "答案" wins over "参考答案"; an answer matches without regard to case but only
    // with the paper's own extension.
    const Row want[] = {
        {kPaperA + ".doc", kPaperA + QStringLiteral("答案.doc"), kPaperA},
        {QStringLiteral("B卷.DOCX"), QStringLiteral("b卷参考答案.docx"), QStringLiteral("B卷")},
        {QStringLiteral("C卷.doc"), QString(), QStringLiteral("C卷")},
    };
    for (int r = 1; r <= 3; ++r) {
        const Row& w = want[r - 1];
        EXPECT_EQ(cell(r, colPaperFile), folder.filePath(w.paper)) << r;
        EXPECT_EQ(cell(r, colAnswerFile), w.answer.isEmpty() ? QString() : folder.filePath(w.answer)) << r;
        EXPECT_EQ(cell(r, 19), w.title) << r;
        EXPECT_TRUE(cell(r, colTick).isEmpty());
    }
    // The title's attributes; a title that names none leaves them empty.
    EXPECT_EQ(cell(1, 12), "2023");
    EXPECT_EQ(cell(1, 13), QStringLiteral("北京海淀区"));
    EXPECT_EQ(cell(1, 14), QStringLiteral("期末"));
    EXPECT_EQ(cell(1, 15), QStringLiteral("高三第一学期"));
    for (int c = 12; c <= 15; ++c)
        EXPECT_TRUE(cell(3, c).isEmpty()) << c;
    // A cancelled choice leaves the list as it is.
    ScriptedFileChooser cancel{QString()};
    window->Command2_Click();
    EXPECT_EQ(PaperRows(grid(), false).size(), 3);
}

TEST_F(FolderImport, ASecondListingClearsTheFirstAndTheGridGrows)
{
    makeFolder();
    window->listF(folder.path());
    SetMFGPic(grid(), 2, window->Picture1);
    grid().setTextMatrix(3, 0, QStringLiteral("17"));
    grid().setTextMatrix(1, 11, QStringLiteral("较难"));

    // 120 papers, one of them without an answer although the first folder had one in its row.
    QTemporaryDir big;
    for (int i = 0; i < 120; ++i)
        test::writeFile(big.filePath(QStringLiteral("卷%1.doc").arg(i, 3, 10, QLatin1Char('0'))), "x");
    test::writeFile(big.filePath(QStringLiteral("卷000答案.doc")), "x");
    window->listF(big.path());
    EXPECT_EQ(grid().rows(), 121);
    EXPECT_EQ(PaperRows(grid(), false).size(), 120);
    EXPECT_EQ(cell(120, 19), QStringLiteral("卷119"));
    EXPECT_EQ(cell(1, colAnswerFile), big.filePath(QStringLiteral("卷000答案.doc")));
    EXPECT_TRUE(cell(2, colAnswerFile).isEmpty());
    EXPECT_TRUE(cell(1, 11).isEmpty());
    EXPECT_TRUE(cell(3, 0).isEmpty());
    EXPECT_TRUE(PaperRows(grid(), true).isEmpty());
    grid().setRow(2);
    grid().setCol(colTick);
    EXPECT_TRUE(grid().cellPicture().isNull());
    EXPECT_EQ(cell(0, 19), ProgramBank().FieldNames.at(19)); // the header stays

    // A smaller folder gives the grid back its first size.
    window->listF(folder.path());
    EXPECT_EQ(grid().rows(), kPaperRows);
}

TEST_F(FolderImport, ClicksTickListedRowsAndTypingCorrectsTheSelectedRows)
{
    makeFolder();
    window->listF(folder.path());
    // SetMFGPic toggles; only listed rows tick.
    SetMFGPic(grid(), 3, window->Picture1);
    EXPECT_EQ(cell(3, colTick), kTickText);
    EXPECT_EQ(PaperRows(grid(), true), QList<int>{3});
    SetMFGPic(grid(), 3, window->Picture1);
    EXPECT_TRUE(PaperRows(grid(), true).isEmpty());

    // A release on the tick column of a listed row ticks it; on an empty row it opens the editor;
    // on column 0 nothing happens.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    grid().setLeftCol(20);
    clickCell(2, colTick);
    EXPECT_EQ(PaperRows(grid(), true), QList<int>{2});
    EXPECT_EQ(grid().row(), 2);
    EXPECT_EQ(grid().col(), 0);
    EXPECT_FALSE(window->editorShown());
    clickCell(5, colTick);
    EXPECT_TRUE(cell(5, colTick).isEmpty());
    EXPECT_TRUE(window->editorShown());
    clickCell(2, colTick);
    EXPECT_TRUE(PaperRows(grid(), true).isEmpty());
    EXPECT_FALSE(window->editorShown());
    grid().setLeftCol(0);
    clickCell(1, 0);
    EXPECT_FALSE(window->editorShown());
    window->hide();

    // Typed text goes over the selected rows of the edited column, never into the stored texts.
    grid().setRow(1);
    grid().setCol(12);
    grid().setRowSel(3);
    window->EditRow = 1;
    window->EditCol = 12;
    window->TextEdit->setText(QStringLiteral("2019"));
    window->TextEdit_Return();
    EXPECT_EQ(cell(1, 12), "2019");
    EXPECT_EQ(cell(2, 12), "2019");
    EXPECT_EQ(cell(3, 12), "2019");
    EXPECT_TRUE(cell(4, 12).isEmpty());
    EXPECT_FALSE(window->editorShown());
    window->EditCol = 7;
    window->TextEdit->setText(QStringLiteral("改写"));
    window->TextEdit_Return();
    EXPECT_TRUE(cell(1, 7).isEmpty());

    // "删除试卷" takes the selected rows out of the list; the files stay.
    grid().setRow(2);
    grid().setRowSel(1);
    window->Command1_Click();
    EXPECT_EQ(PaperRows(grid(), false), QList<int>{1});
    EXPECT_EQ(cell(1, 19), QStringLiteral("C卷"));
    EXPECT_EQ(grid().rows(), kPaperRows);
    EXPECT_TRUE(QFile::exists(folder.filePath(kPaperA + ".doc")));
}

TEST_F(FolderImport, PickListsBindTheChapter)
{
    ProgramBank().DBCn.execute(QStringLiteral("delete from 章节"));
    const QString quoted = QStringLiteral("第1章 'O'型");
    for (const auto& [book, chapter, section] : {std::tuple{"人教", quoted, "第1节"}, std::tuple{"人教", quoted, "第2节"},
                                                 std::tuple{"人教", QStringLiteral("第2章"), "第3节"}})
        ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
                     {QString::fromUtf8(book), chapter, QString::fromUtf8(section)});
    grid().setTextMatrix(1, 2, quoted);
    EXPECT_EQ(PaperPickList(ProgramBank(), grid(), 1, 3), (QStringList{"第1节", "第2节"}));
    EXPECT_EQ(PaperPickList(ProgramBank(), grid(), 2, 3), (QStringList{"第1节", "第2节", "第3节"}));
    EXPECT_EQ(PaperPickList(ProgramBank(), grid(), 1, 2), (QStringList{quoted, "第2章"})); // never filtered
    EXPECT_EQ(PaperPickList(ProgramBank(), grid(), 1, 11), (QStringList{"容易", "较易", "中等", "较难", "困难"}));
    EXPECT_TRUE(PaperPickList(ProgramBank(), grid(), 1, 12).isEmpty());
    // A header that names no table of the bank is refused, not pasted into the statement.
    grid().setTextMatrix(0, 16, QStringLiteral("科类 where 1=1; drop table sjk"));
    EXPECT_THROW(PaperPickList(ProgramBank(), grid(), 1, 16), Error);

    // A pick writes over the selected rows, and only while the list waits for it.
    window->EditRow = 2;
    window->EditCol = 11;
    grid().setRow(2);
    grid().setCol(11);
    grid().setRowSel(5);
    window->List1->addItem(QStringLiteral("较难"));
    window->List1_Click(window->List1->item(0));
    EXPECT_TRUE(cell(2, 11).isEmpty());
    window->ListReady = true;
    window->List1_Click(window->List1->item(0));
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(cell(r, 11), QStringLiteral("较难")) << r;
    EXPECT_TRUE(cell(1, 11).isEmpty());
    EXPECT_TRUE(cell(6, 11).isEmpty());
    EXPECT_FALSE(window->ListReady);
}

TEST_F(FolderImport, StoringTickedPapersWritesRowsRecordsAndTheFilesOwnBytes)
{
    makeFolder();
    window->listF(folder.path());
    for (int r : {1, 2}) {
        grid().setTextMatrix(r, 1, QStringLiteral("人教版"));
        grid().setTextMatrix(r, 4, QStringLiteral("9"));  // never copied
        grid().setTextMatrix(r, 5, QStringLiteral("9"));
        grid().setTextMatrix(r, 17, QStringLiteral("2001-01-01"));
        grid().setTextMatrix(r, 18, QStringLiteral("9"));
        grid().setTextMatrix(r, 21, QStringLiteral("自定"));
        SetMFGPic(grid(), r, window->Picture1);
    }
    grid().setTextMatrix(1, 12, QStringLiteral("2023"));
    const qint64 before = sjkCount();
    const QString start = db::nowText();
    {
        ScriptedMessageBoxes boxes{Answer::Ok};
        window->Command3_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("完成录入试卷！ 共录入试卷  2  份。"));
    }
    EXPECT_EQ(sjkCount(), before + 2);
    EXPECT_TRUE(cell(3, 0).isEmpty()); // not ticked
    const qint32 today = qint32(std::floor(db::dateSerial(QDateTime(QDate::currentDate(), QTime(0, 0)))));
    for (int r : {1, 2}) {
        const qint64 id = cell(r, 0).toLongLong();
        ASSERT_GT(id, 0) << r;
        const QVariantList row = sjkRow(id);
        ASSERT_EQ(row.size(), 29);
        EXPECT_EQ(row[1].toString(), QStringLiteral("人教版"));
        for (int f : {4, 5, 17, 18})
            EXPECT_TRUE(row[f].isNull()) << f;
        EXPECT_EQ(row[19].toString(), cell(r, 19));
        EXPECT_EQ(row[21].toString(), QStringLiteral("自定"));
        EXPECT_GE(row[22].toString(), start);
        EXPECT_TRUE(row[23].isNull());
        EXPECT_EQ(row[7].toString(), cell(r, 7));
        EXPECT_EQ(row[8].toString(), cell(r, 8));

        // The files come back byte for byte, each followed by its zero byte.
        DocFetch f;
        ASSERT_TRUE(GetDocSJ(ProgramBank(), f, id, QStringLiteral("test"))) << f.msg.toStdString();
        EXPECT_EQ(test::fileBytes(f.tiFile), test::fileBytes(cell(r, colPaperFile)) + QByteArray(1, '\0'));
        EXPECT_EQ(test::fileBytes(f.daFile), test::fileBytes(cell(r, colAnswerFile)) + QByteArray(1, '\0'));
        const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Sjk, id);
        EXPECT_EQ(rec.stamp, today);
        EXPECT_EQ(rec.binNo, ProgramBank().SjkBinNo);
        EXPECT_GE(rec.seed, 1);
    }
    EXPECT_EQ(sjkRow(cell(1, 0).toLongLong())[12].toString(), "2023");
    EXPECT_TRUE(cell(1, 7).contains(QStringLiteral("一、选择题\r1．甲")));
    EXPECT_TRUE(cell(1, 8).startsWith(QStringLiteral("1．A")));
    EXPECT_TRUE(cell(2, 8).startsWith(QStringLiteral("乙卷答案")));
    // The ticks stay for another run.
    EXPECT_EQ(PaperRows(grid(), true), (QList<int>{1, 2}));
}

TEST_F(FolderImport, StoringAllCountsOnlyStoredPapersAndListsTheRest)
{
    makeFolder();
    window->listF(folder.path());
    // Row 1's paper vanishes after the listing; row 3 has no answer.
    ASSERT_TRUE(QFile::remove(folder.filePath(kPaperA + ".doc")));
    ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    window->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("文件不存在！\n\n") + folder.filePath(kPaperA + ".doc"));
    const QString end = boxes.shown()[1].text;
    EXPECT_TRUE(end.startsWith(QStringLiteral("完成录入试卷！ 共录入试卷  2  份。\n\n下列试卷未能录入：\n第1行 ") + kPaperA))
        << end.toStdString();
    EXPECT_EQ(end.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(cell(1, 0).isEmpty());
    const qint64 id3 = cell(3, 0).toLongLong();
    ASSERT_GT(id3, 0);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Sjk, id3);
    EXPECT_EQ(rec.daPos, 0);
    EXPECT_EQ(rec.daLen, 0);
    EXPECT_TRUE(cell(3, 8).isEmpty());
    EXPECT_TRUE(sjkRow(id3)[8].isNull());
    DocFetch f;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), f, id3, QStringLiteral("test")));
    EXPECT_TRUE(f.daFile.isEmpty());
}

TEST_F(FolderImport, AFailingStoreLeavesNothingBehind)
{
    makeFolder();
    window->listF(folder.path());
    const qint64 before = sjkCount();
    const QByteArray cdx = test::fileBytes(CdxPath(ProgramBank(), StoreKind::Sjk));
    FileFault = [](FileOp op, const QString& path) {
        return op == FileOp::Write && path.contains(QStringLiteral("sjk")) && path.endsWith(QStringLiteral(".bin")) ? ENOSPC : 0;
    };
    // The error box names the store; 否 leaves the paper and the run goes on.
    ScriptedMessageBoxes boxes{Answer::No, Answer::No, Answer::No, Answer::Ok};
    window->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 4);
    EXPECT_TRUE(boxes.shown()[0].text.contains(kLRSJKProc)) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(kDiskFull));
    const QString end = boxes.shown()[3].text;
    EXPECT_TRUE(end.startsWith(QStringLiteral("完成录入试卷！ 共录入试卷  0  份。\n\n下列试卷未能录入：\n"))) << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("第3行 C卷：") + kDiskFull));
    EXPECT_EQ(sjkCount(), before);
    EXPECT_EQ(test::fileBytes(CdxPath(ProgramBank(), StoreKind::Sjk)), cdx);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(cell(r, 0).isEmpty());
        EXPECT_TRUE(cell(r, 7).isEmpty());
    }

    // 是 tries the paper again: once the disk has room it is stored.
    int failures = 1;
    FileFault = [&](FileOp op, const QString& path) {
        return op == FileOp::Write && path.endsWith(QStringLiteral(".bin")) && failures-- > 0 ? ENOSPC : 0;
    };
    for (int r = 1; r <= 2; ++r)
        SetMFGPic(grid(), r, window->Picture1);
    ScriptedMessageBoxes again{Answer::Yes, Answer::Ok};
    window->Command3_Click();
    ASSERT_EQ(again.shown().size(), 2);
    EXPECT_EQ(again.shown()[1].text, QStringLiteral("完成录入试卷！ 共录入试卷  2  份。"));
    EXPECT_EQ(sjkCount(), before + 2);
}

TEST_F(FolderImport, ProgressShowsEachPaperBeforeItIsStored)
{
    makeFolder();
    window->listF(folder.path());
    window->DocLRSJ = office::WordDoc::createHidden();
    FormJDT jdt;
    const PaperRun run = ImportPaperRows(ProgramBank(), grid(), {2, 3}, window->DocLRSJ, &jdt);
    EXPECT_EQ(run.total, 2);
    EXPECT_EQ(run.stored, 2);
    EXPECT_EQ(jdt.ProgressBar1->value(), 100);
    EXPECT_EQ(jdt.Label1->text(), QStringLiteral("完成：2/2"));
    // The work document holds the last file read.
    EXPECT_TRUE(window->DocLRSJ.text().startsWith(QStringLiteral("丙卷正文")));

    // Nothing to store: the message counts 0. A work document that no longer answers is made anew.
    window->DocLRSJ.close();
    ScriptedMessageBoxes boxes{Answer::Ok};
    window->Command3_Click();
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("完成录入试卷！ 共录入试卷  0  份。"));
    EXPECT_FALSE(IsWordClosed(window->DocLRSJ));
}

// Shown across 打开题库, the list stays for the bank open now without the numbers its papers took in the
// old one; over no bank a store says so and stores nothing.
TEST_F(FolderImport, TheListFollowsTheBank)
{
    makeFolder();
    window->show();
    window->listF(folder.path());
    SetMFGPic(grid(), 1, window->Picture1);
    {
        ScriptedMessageBoxes boxes{Answer::Ok};
        window->Command3_Click();
    }
    ASSERT_GT(cell(1, 0).toLongLong(), 0);
    clickCell(1, 6); // a pick list of the bank's 题型
    ASSERT_TRUE(window->editorShown());
    test::FixtureStoreBank other;
    ASSERT_TRUE(other.open());
    EXPECT_TRUE(cell(1, 0).isEmpty());
    EXPECT_FALSE(window->editorShown());
    EXPECT_FALSE(window->ListReady);
    EXPECT_EQ(cell(1, colPaperFile), folder.filePath(kPaperA + ".doc"));

    CloseDB(ProgramBank());
    ScriptedMessageBoxes boxes{Answer::Ok};
    window->Command4_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kNoOpenBank);
    EXPECT_TRUE(cell(2, 0).isEmpty());
}

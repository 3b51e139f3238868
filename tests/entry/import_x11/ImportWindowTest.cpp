// The paper import window on a real X server: opening through the scripted chooser, the analysis, the
// item display with its source check, the report window, the converters and 生成试卷.
#include "core/windows/FileChooser.h"
#include "entry/FormDRSJ.h"
#include "entry/ShiJuanFromImport.h"
#include "entry/import/FormTS.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/office/MadeDocs.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/GridClicks.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt's names.
#include "support/X11Stacking.h"

using namespace quor;
using test::ProgramBank;
using namespace quor::entry;
using quor::test::waitFor;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// Mode 2: a table inside question 2, a line break in question 1, full-width leading blanks in 3.
const QByteArray kMode2 =
    "<p>1．甲题<br>第二行</p><p>答案：A</p>"
    "<p>2．乙题</p><table border=1><tr><td>x</td><td>y</td></tr></table><p>答案：B<sup>2</sup></p>"
    "<p>\xe3\x80\x80\xe3\x80\x80" "3、丙题</p><p>答案：C</p>";

// Mode 1 with a fenced group 2-3 and an answer section.
const QByteArray kMode1 = "<p>1．甲题</p><p>\\\\\\</p><p>2．乙题</p><p>3．丙题</p><p>\\\\\\=2-3</p>"
                          "<p>4．丁题</p><p>参考答案</p><p>1．A</p><p>2．B</p><p>3．C</p><p>4．D</p>";

// Calls back as the progress window of a long Word job shows (true) and hides (false).
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(std::function<void(bool)> f) : m_f(std::move(f)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && o->objectName() == QLatin1String("FormJDT"))
            m_f(e->type() == QEvent::Show);
        return false;
    }

private:
    std::function<void(bool)> m_f;
};

class ImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new FormDRSJ(ProgramBank());
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->isVisible() && window->pane().hasDocument(); }));
    }
    void TearDown() override
    {
        delete window;
        TiMuFX().clear();
    }

    QString html(const QString& name, const QByteArray& body)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
        return path;
    }

    // A Word 97 paper made by the office from the HTML.
    QString paper(const QString& name, const QByteArray& body)
    {
        office::WordDoc d = office::WordDoc::open(html(name + ".html", body));
        const QString path = dir.filePath(name + ".doc");
        d.saveAsWord97(path);
        d.close();
        return path;
    }

    void open(const QString& path)
    {
        ScriptedFileChooser chooser{path};
        window->mOpen_Click();
        EXPECT_EQ(chooser.unexpected(), 0);
    }

    QString cell(int r, int c) const { return window->MSFlexGrid1->textMatrix(r, c); }

    void clickCell(int row, int col) { test::clickGridCell(*window->MSFlexGrid1, row, col); }
    void typeAsThePaperAppears();

    QTemporaryDir dir;
    QPointer<FormDRSJ> window; // closed with its document, it deletes itself
};

// First in the program: after an earlier test's 生成试卷, a click into a new import window's pane under the
// window manager leaves the keyboard elsewhere.
class TypingUnderWindowManager : public test::UnderWindowManager<ImportWindowTest> {};

TEST_F(TypingUnderWindowManager, KeysTypedAsThePaperAppearsAreKept)
{
    typeAsThePaperAppears();
}

// The office killed under an opened paper, at each of two ends in a row: the window opens the paper again
// from its file, saying so once when its document held an unsaved edit, and 分析文档 then finds the
// paper's questions, never an empty document in its place.
TEST_F(ImportWindowTest, AfterTheOfficeWentAwayTheAnalysisFindsThePaperOpenedAgain)
{
    open(paper("a", kMode2));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    office::OfficeApp& app = office::OfficeApp::instance();
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        if (edited)
            window->pane().document().insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        ui::ScriptedMessageBoxes boxes;
        if (edited)
            boxes.answer(Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        // The probe hears of the end after the windows that listened before it.
        ASSERT_TRUE(waitFor([&] { return ends == 1; }, 120'000));
        ASSERT_EQ(boxes.shown().size(), edited ? 1 : 0);
        if (edited) {
            EXPECT_EQ(boxes.shown()[0].text, kImportReopened);
        }
        ASSERT_TRUE(waitFor([&] { return window->pane().hasDocument(); }, 120'000));

        EXPECT_TRUE(window->mFX_Click());
        EXPECT_EQ(TiMuFX().TiMuFXCount(), 3);
        EXPECT_EQ(window->windowTitle(), split::splitCaption(3));
        EXPECT_EQ(boxes.shown().size(), edited ? 1 : 0);
    }
}

// Import windows the teacher closed, by the document's ✕ or the import window's own: at the office's end
// neither says a word nor starts an office to open its paper again.
TEST_F(ImportWindowTest, AClosedImportNeitherSpeaksNorReopensAtTheOfficeEnd)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    for (bool documentClosed : {true, false}) {
        if (!window) {
            window = new FormDRSJ(ProgramBank());
            window->show();
            ASSERT_TRUE(waitFor([&] { return window->isVisible() && window->pane().hasDocument(); }));
        }
        open(paper("a", kMode2));
        ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
        ImportDocWindow& doc = window->docWindow();
        {
            ui::ScriptedMessageBoxes none;
            if (documentClosed)
                doc.close();
            else
                window->close();
            ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
        }
        ASSERT_FALSE(doc.isVisible());
        const quint64 generation = app.generation();
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        ui::ScriptedMessageBoxes none;
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        // The probe hears of the end after the windows that listened before it.
        ASSERT_TRUE(waitFor([&] { return ends == 1; }, 120'000));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(none.shown().isEmpty()) << none.shown().first().text.toStdString();
        EXPECT_EQ(app.generation(), generation) << (documentClosed ? "document closed" : "import window closed");
        EXPECT_FALSE(doc.isVisible());
    }
}

TEST_F(ImportWindowTest, OpeningReplacesTheContentAndAnalyses)
{
    open(paper("a", kMode2));
    EXPECT_EQ(window->ImportFileTitle, "a");
    EXPECT_EQ(window->windowTitle(), split::splitCaption(3));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    EXPECT_EQ(cell(1, 1), "1");
    EXPECT_EQ(cell(3, 4), QStringLiteral("3、丙题")); // trimmed; the paragraph keeps its blanks
    EXPECT_EQ(TiMuFX().item(1).text(split::WenJianMing), "a");

    // Every record's paragraphs hold exactly the texts the engine saw.
    office::WordDoc doc = window->pane().document();
    const QStringList paras = split::paragraphTexts(doc.text());
    for (int i = 1; i <= 3; ++i) {
        const split::SplitItem& r = TiMuFX().item(i);
        for (int p = int(r.num(split::TiMuDuanQi)); p <= int(r.num(split::DaAnDuanZhi)); ++p) {
            QString t = doc.paragraphText(p);
            t.remove(QLatin1Char('\n'));
            EXPECT_EQ(t.left(t.indexOf(QLatin1Char('\r'))), QString(paras[p - 1]).remove(QChar(7))) << p;
        }
    }
    // A second file replaces the first entirely.
    open(paper("b", kMode1));
    EXPECT_FALSE(window->pane().document().text().contains(QStringLiteral("答案：A")));
    EXPECT_EQ(window->ImportFileTitle, "b");
    EXPECT_EQ(TiMuFX().TiMuFXCount(), 3); // 1, the group 2-3, 4
    EXPECT_EQ(cell(2, 2), "3");

    // Cancel changes nothing.
    const QString before = window->pane().document().text();
    ScriptedFileChooser cancel{QString()};
    window->mOpen_Click();
    EXPECT_EQ(window->pane().document().text(), before);
    EXPECT_EQ(window->ImportFileTitle, "b");

    // A file the office cannot read: the message, and nothing changes.
    const QString bad = dir.filePath("gone.doc"); // chosen, then gone before it was read
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ScriptedFileChooser chooser{bad};
    window->mOpen_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("打开文件出错！"))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(bad));
    // and the office's reason, below the file
    const QStringList lines = boxes.shown()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << boxes.shown()[0].text.toStdString();
    EXPECT_FALSE(lines[2].trimmed().isEmpty());
    EXPECT_EQ(window->pane().document().text(), before);
    EXPECT_EQ(window->ImportFileTitle, "b");
    EXPECT_EQ(TiMuFX().TiMuFXCount(), 3);
}

TEST_F(ImportWindowTest, ARowClickSelectsTheItemUntilTheDocumentChanges)
{
    open(paper("a", kMode2));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    clickCell(1, 4);
    EXPECT_EQ(window->pane().selectionText(), QStringLiteral("1．甲题\x0b第二行\r"));
    clickCell(3, 5);
    EXPECT_EQ(window->pane().selectionText(), QStringLiteral("答案：C")); // the last mark cannot be selected
    // The header selects nothing.
    window->pane().select(office::DocRange{0, 0});
    clickCell(0, 4);
    EXPECT_EQ(window->pane().selectionText(), "");

    // After an edit the click is refused.
    office::WordDoc doc = window->pane().document();
    doc.insertBefore(office::DocRange{0, 0}, "新");
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    clickCell(1, 4);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, split::SourceChangedText);
    EXPECT_EQ(window->pane().selectionText(), "");
}

TEST_F(ImportWindowTest, PagesLaidOutAfterTheAnalysisAreNoChange)
{
    // The office lays out a long paper's pages after it is shown; a click right after opening selects.
    QByteArray body;
    for (int i = 1; i <= 150; ++i)
        body += QStringLiteral("<p>%1．第%1题</p><p>A．甲　B．乙</p><p>答案：A</p>").arg(i).toUtf8();
    open(paper("long", body));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 150);
    ui::ScriptedMessageBoxes none;
    clickCell(1, 4);
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_EQ(window->pane().selectionText(), QStringLiteral("1．第1题\rA．甲　B．乙\r"));
}

TEST_F(ImportWindowTest, AMissingRangeSelectsNothing)
{
    // Question 2 has no answer: its answer cell shows "×".
    open(paper("x", "<p>1．甲</p><p>2．乙</p><p>参考答案</p><p>1．A</p>"));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 2);
    ASSERT_EQ(cell(2, 5), QStringLiteral("×"));
    window->pane().select(office::DocRange{0, 0});
    ui::ScriptedMessageBoxes none;
    clickCell(2, 5);
    EXPECT_EQ(window->pane().selectionText(), "");
    EXPECT_TRUE(none.shown().isEmpty());
    // Its question cell still selects the question.
    clickCell(2, 4);
    EXPECT_EQ(window->pane().selectionText(), QStringLiteral("2．乙\r"));
}

TEST_F(ImportWindowTest, ADeadImportDocumentIsReplacedBeforeAnalysing)
{
    open(paper("a", kMode2));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    office::WordDoc old = window->pane().document();
    old.close();
    ASSERT_FALSE(old.answers());
    ui::ScriptedMessageBoxes none;
    window->mFX_Click();
    EXPECT_TRUE(none.shown().isEmpty());
    ASSERT_TRUE(window->pane().hasDocument());
    office::WordDoc now = window->pane().document();
    EXPECT_TRUE(now.answers());
    EXPECT_EQ(now.text().remove(QLatin1Char('\r')), "");
    EXPECT_TRUE(TiMuFX().isEmpty()); // the old document's items are gone with it
    EXPECT_EQ(window->windowTitle(), split::splitCaption(0));
}

TEST_F(ImportWindowTest, AStoppedAnalysisEmptiesTheListAndTheReportStaysAbove)
{
    // A question without answer in mode 1: the report.
    open(paper("r", "<p>1．甲</p><p>2．乙</p><p>参考答案</p><p>1．A</p>"));
    FormTS& ts = FormTS::instance();
    ASSERT_TRUE(waitFor([&] { return ts.isVisible(); }));
    EXPECT_TRUE(ts.Text1->toPlainText().contains(QStringLiteral("下列题目没有对应的答案")));
    EXPECT_LE(ts.frameGeometry().bottom(), window->frameGeometry().top());
    // Centred on the window it tells about, not at the screen's edge.
    EXPECT_LE(std::abs(ts.frameGeometry().center().x() - window->frameGeometry().center().x()), 1);
    const QString report = ts.Text1->toPlainText();
    ts.close();
    EXPECT_FALSE(ts.isVisible());
    window->mTishi_Click();
    EXPECT_TRUE(ts.isVisible());
    EXPECT_EQ(ts.Text1->toPlainText(), report);
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 2);

    // A duplicate marker: the message, an empty list, an empty grid and "共 0 题"; 生成试卷 makes nothing.
    office::WordDoc doc = window->pane().document();
    doc.setText("1．甲\r参考答案\r1．A\r参考答案");
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    EXPECT_FALSE(window->mFX_Click());
    EXPECT_TRUE(TiMuFX().isEmpty());
    EXPECT_EQ(window->windowTitle(), split::splitCaption(0));
    EXPECT_EQ(cell(1, 1), "");
    window->makeShiJuan_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, split::MarkerNotUniqueText);
    EXPECT_TRUE(window->DocSJTi.isNull());

    // An unclosed fence: the message, the 参考答案 paragraph selected.
    doc.setText("1．甲\r\\\\\\\r2．乙\r参考答案\r1．A");
    ui::ScriptedMessageBoxes fence{Answer::Ok};
    EXPECT_FALSE(window->mFX_Click());
    EXPECT_EQ(fence.shown().at(0).text, split::FenceNotClosedText);
    EXPECT_EQ(window->pane().selectionText(), QStringLiteral("参考答案\r"));
    EXPECT_TRUE(TiMuFX().isEmpty());

    // An empty list: 生成试卷 says so.
    doc.setText("没有题号");
    ui::ScriptedMessageBoxes empty{Answer::Ok};
    window->makeShiJuan_Click();
    ASSERT_EQ(empty.shown().size(), 1);
    EXPECT_EQ(empty.shown()[0].text, QStringLiteral("没有分析出题目，请先打开并分析文档！"));
}

TEST_F(ImportWindowTest, ConvertersOnThePane)
{
    office::DocPane& pane = window->pane();
    // Table, numbers above answers.
    open(paper("t", "<p>前</p><table border=1><tr><td>题号</td><td>1</td><td>2</td></tr>"
                    "<tr><td>答案</td><td>A</td><td>B</td></tr></table><p>后</p>"));
    office::WordDoc doc = pane.document();
    pane.select(doc.paragraphRange(3)); // a cell
    window->zBiaoGeShangXia->trigger();
    EXPECT_EQ(pane.document().text(), "前\r1．A\r2．B\r后\r");
    // No table selected: nothing, and no box.
    {
        ui::ScriptedMessageBoxes none;
        const QString before = pane.document().text();
        pane.select(pane.document().paragraphRange(1));
        window->zBiaoGeZuoYou->trigger();
        EXPECT_EQ(pane.document().text(), before);
        EXPECT_TRUE(none.shown().isEmpty());
    }
    // Table, numbers left of answers: the heading row is no answer.
    open(paper("lr", "<p>前</p><table border=1><tr><td>题号</td><td>答案</td></tr><tr><td>1</td><td>A</td></tr>"
                     "<tr><td>2</td><td>B</td></tr></table><p>后</p>"));
    pane.select(pane.document().paragraphRange(2)); // a cell
    window->zBiaoGeZuoYou->trigger();
    EXPECT_EQ(pane.document().text(), "前\r1．A\r2．B\r后\r");
    // A mixed run, only the selected part.
    pane.document().setText("前\r1.A2.BC\r后");
    pane.select(office::DocRange{2, 9});
    window->zHunhe->trigger();
    EXPECT_EQ(pane.document().text(), "前\r1.A\r2.BC\r\r后\r");
    // Letter runs.
    pane.document().setText("前\r1-3ABC\r后");
    pane.select(office::DocRange{2, 8});
    window->z15ABBCD->trigger();
    EXPECT_EQ(pane.document().text(), "前\r1.A\r2.B\r3.C\r\r后\r");
    // Two blanks split only inside the selection.
    pane.document().setText("1.A  2.B\r3.C  4.D");
    pane.select(pane.document().paragraphRange(2));
    window->zKongGe->trigger();
    EXPECT_EQ(pane.document().text(), "1.A  2.B\r3.C\r4.D\r");
}

TEST_F(ImportWindowTest, PaperAndAnswersFromAnImport)
{
    open(paper("p", kMode2));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    {
        ui::ScriptedMessageBoxes none; // any box fails the test instead of waiting
        window->makeShiJuan_Click();
        EXPECT_TRUE(none.shown().isEmpty());
    }
    ASSERT_FALSE(window->DocSJTi.isNull());
    EXPECT_TRUE(window->DocSJTi.isVisible());
    EXPECT_TRUE(window->DocSJDa.isVisible());
    const QString paperText = window->DocSJTi.text();
    EXPECT_TRUE(paperText.startsWith(QStringLiteral("试卷名\r班级____________学号____________姓名____________成绩____________\r\r\r")))
        << paperText.toStdString();
    EXPECT_TRUE(paperText.contains(QStringLiteral("1.甲题\x0b第二行\r"))) << paperText.toStdString();
    EXPECT_TRUE(paperText.contains(QStringLiteral("2.乙题\r"))) << paperText.toStdString();
    EXPECT_TRUE(paperText.contains(QStringLiteral("3.丙题\r"))) << paperText.toStdString(); // blanks, number and 、 gone
    EXPECT_TRUE(paperText.contains(QStringLiteral("x\r\x07y\r\x07"))) << paperText.toStdString(); // the table came along
    EXPECT_EQ(window->DocSJDa.text(), QStringLiteral("参考答案\r1.A\r2.B2\r3.C\r"));
    // The superscript survived the copy.
    const QString htmlPath = dir.filePath("da.html");
    window->DocSJDa.saveAs(htmlPath, QStringLiteral("HTML (StarWriter)"));
    QFile f(htmlPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.contains("B<sup>")) << html.toStdString();
    window->DocSJTi.close();
    window->DocSJDa.close();

    // Mode 1 with a group: the group keeps its own numbers; an item without answer keeps its place and
    // number with an empty answer.
    open(paper("q", "<p>1．甲题</p><p>\\\\\\</p><p>2．乙题</p><p>3．丙题</p><p>\\\\\\=2-3</p>"
                    "<p>4．丁题</p><p>参考答案</p><p>1．A</p><p>2．B</p><p>3．C</p>"));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    ui::ScriptedMessageBoxes boxes;
    window->makeShiJuan_Click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(window->DocSJDa.text().endsWith(QStringLiteral("3．C\r3.\r"))) << window->DocSJDa.text().toStdString();
    const QString paper2 = window->DocSJTi.text();
    EXPECT_TRUE(paper2.contains(QStringLiteral("1.甲题\r"))) << paper2.toStdString();
    EXPECT_TRUE(paper2.contains(QStringLiteral("2.2．乙题\r3．丙题\r"))) << paper2.toStdString();
    EXPECT_FALSE(paper2.contains(QStringLiteral("\\\\\\"))) << paper2.toStdString();
    EXPECT_TRUE(paper2.contains(QStringLiteral("3.丁题\r"))) << paper2.toStdString();
    window->DocSJTi.close();
    window->DocSJDa.close();
}

// The paper and answers 生成试卷 made go with an office that ends: its one box names each not saved by its name,
// over whichever window is open, and nothing once the teacher saved them.
TEST_F(ImportWindowTest, AnOfficeEndNamesTheGeneratedDocumentsNotSaved)
{
    open(paper("p", kMode2));
    office::OfficeApp& app = office::OfficeApp::instance();
    const QString kept = dir.filePath(QStringLiteral("试卷.doc"));
    const struct {
        const char* what;
        bool keepPaper, keepAnswers;
        QString said; // empty: no box
    } cases[] = {
        {"neither saved", false, false,
         office::madeDocsLost(
             {kShiJuanWhat + QStringLiteral("“p”"), kShiJuanDaWhat + QStringLiteral("“p（参考答案）”")})},
        {"the paper saved", true, false, office::madeDocsLost({kShiJuanDaWhat + QStringLiteral("“p（参考答案）”")})},
        {"both saved", true, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ui::ScriptedMessageBoxes none;
            window->makeShiJuan_Click();
            ASSERT_TRUE(none.shown().isEmpty());
        }
        ASSERT_TRUE(window->DocSJTi.isVisible());
        if (c.keepPaper)
            window->DocSJTi.keepAs(kept);
        if (c.keepAnswers)
            window->DocSJDa.keepAs(dir.filePath(QStringLiteral("答案.doc")));
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        ui::ScriptedMessageBoxes boxes;
        if (!c.said.isEmpty())
            boxes.answer(Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return ends == 1; }, 120'000));
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, c.said);
        }
        ASSERT_TRUE(waitFor([&] { return window->pane().hasDocument(); }, 120'000));
    }
}

// The document's own window closed (its ✕): an unedited document goes without a question, and the
// import window goes with it, since its commands work on that document only.
TEST_F(ImportWindowTest, ClosingAnUneditedDocumentTakesTheImportWindowAlong)
{
    open(paper("a", kMode2));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    ImportDocWindow& doc = window->docWindow();
    ui::ScriptedMessageBoxes none;
    doc.close();
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_FALSE(doc.isVisible());
    EXPECT_FALSE(doc.pane().hasDocument());
    EXPECT_TRUE(waitFor([&] { return window.isNull(); })) << "the import window stays over a closed document";
}

// An edited document is asked about as the office would: 取消 keeps it open, 保存 keeps it in a file.
TEST_F(ImportWindowTest, ClosingAnEditedDocumentAsksAboutTheEdits)
{
    open(paper("a", kMode2));
    ImportDocWindow& doc = window->docWindow();
    doc.pane().document().setText(QStringLiteral("老师改过的试卷"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        doc.close();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::SaveDiscardCancel);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("是否保存对文档“导入试卷”所作的修改？"));
    }
    EXPECT_TRUE(doc.isVisible());
    EXPECT_TRUE(doc.pane().hasDocument());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());

    const QString kept = dir.filePath(QStringLiteral("kept"));
    ScriptedFileChooser chooser{kept};
    ui::ScriptedMessageBoxes boxes{Answer::Yes};
    doc.close();
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(chooser.unexpected(), 0);
    EXPECT_FALSE(doc.isVisible());
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
    ASSERT_TRUE(QFile::exists(kept + QStringLiteral(".doc")));
    office::WordDoc back = office::WordDoc::open(kept + QStringLiteral(".doc"));
    EXPECT_TRUE(back.text().startsWith(QStringLiteral("老师改过的试卷")));
    back.close();
}

} // namespace

namespace {

class ImportUnderWindowManager : public test::UnderWindowManager<ImportWindowTest> {};

// 录入题目 minimises the pane; when the entry window closes another window comes forward. Raising the
// import document then brings its pane back above it, with 分析文档/录入题目/生成试卷.
TEST_F(ImportUnderWindowManager, RaisingTheDocumentBringsItsPaneBackAboveIt)
{
    ImportDocWindow& doc = window->docWindow();
    ASSERT_TRUE(waitFor([&] { return doc.windowHandle() && doc.windowHandle()->isExposed(); }));
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("主窗口"));
    mainWindow.resize(600, 400);
    for (bool minimised : {false, true}) {
        if (minimised) {
            window->showMinimized();
            ASSERT_TRUE(waitFor([&] { return window->isMinimized(); }));
        }
        mainWindow.show();
        test::xdotool({"windowactivate", "--sync", QString::number(mainWindow.winId())});
        ASSERT_TRUE(waitFor([&] { return mainWindow.isActiveWindow(); }));
        // The teacher raises the document (through the window manager, as a click or Alt+Tab does).
        test::xdotool({"windowactivate", "--sync", QString::number(doc.winId())});
        ASSERT_TRUE(waitFor([&] { return doc.isActiveWindow(); }));
        EXPECT_TRUE(waitFor([&] {
            return window->isVisible() && !window->isMinimized() && test::stackedAbove(window, &doc);
        })) << (minimised ? "minimised pane" : "pane")
            << " left behind its document";
    }
}

// Letters typed into the pane from the end of 生成试卷's build on, as its windows appear: each lands once, in the
// pane or in the paper's window in front; none in the answers' window behind it.
void ImportWindowTest::typeAsThePaperAppears()
{
    open(paper("p", kMode2));
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 3);
    ASSERT_TRUE(test::clickInto(window->pane()));
    test::xdotool({"key", "ctrl+End"});
    const QString letters = QStringLiteral("fghjkmnpqrvwz");
    QProcess typing;
    bool closed = false;
    ProgressWatch watch([&](bool shown) {
        closed = !shown;
        if (closed)
            typing.start(QStringLiteral("xdotool"), {"type", "--delay", "40", letters});
    });
    {
        ui::ScriptedMessageBoxes none;
        window->makeShiJuan_Click();
        EXPECT_TRUE(none.shown().isEmpty());
    }
    ASSERT_FALSE(window->DocSJTi.isNull());
    ASSERT_TRUE(closed) << "no progress window closed";
    typing.waitForFinished(10000);
    ASSERT_EQ(typing.exitCode(), 0);
    const auto counts = [&] {
        // The answers copy the pane's last answer, where the letters go.
        const QString all = window->pane().document().text() + window->DocSJTi.text();
        QString out;
        for (QChar c : letters)
            out += QStringLiteral("%1=%2 ").arg(c).arg(all.count(c));
        return out;
    };
    QString once;
    for (QChar c : letters)
        once += QStringLiteral("%1=1 ").arg(c);
    EXPECT_TRUE(waitFor([&] { return counts() == once; }))
        << counts().toStdString() << "\nanswers: " << window->DocSJDa.text().toStdString();
    window->DocSJTi.close();
    window->DocSJDa.close();
}

TEST_F(ImportWindowTest, KeysTypedAsThePaperAppearsAreKept)
{
    typeAsThePaperAppears();
}

} // namespace

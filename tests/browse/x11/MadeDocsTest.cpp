// The documents the windows make and put on screen in windows of their own (自动录入新题's 生成试卷, 试卷中心's
// 生成试卷 and Word排序, 导出到Word, 插入Word): each named by its own name, distinct from the others, at an office's
// end that takes it unsaved and in 退出's list; its window captioned with that name alone.
#include "browse/Formmain.h"

#include "core/bank/MdlMakePaper.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/FileChooser.h"
#include "entry/FormDRSJ.h"
#include "papers/FormSJZX.h"
#include "papers/FormSJZX_TZSX.h"
#include "papers/OrderDoc.h"
#include "papers/SJZXFixture.h"
#include "papers/WordExport.h"
#include "platform/office/MadeDocs.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

using namespace quor;
using office::WordDoc;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// 试卷中心's paper ("期中卷", test::SJZXBank) generates with a row gone from the bank: its box names it.
const QString kIncomplete = QStringLiteral("试卷已生成，但下列内容未能导出：");

// One document a window made: what the end's sentence calls it, and the document.
struct Made {
    QString what;
    WordDoc doc;
};

class MadeDocs : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(b.build());
        storeDoc(b.q[0], "ti", "集合题干");
        storeDoc(b.q[0], "da", "集合解答");
        for (int i = 1; i < 4; ++i)
            storeDoc(b.q[i], "ti", QStringLiteral("第%1题题干").arg(i + 1));
        // The main window reads the bank as it opens it, for 插入Word's grid.
        ProgramBank().DBCn.close();
        UserDocUnsaved = false;
        DFTSet[cChaRuTiHao] = {1, QStringLiteral("1,***")};
        DFTSet[cChaRuTiMuXinXi] = {0, QStringLiteral("1,17,1,-1,-1")};
        main = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
        main->Form_Load(b.bank.path());
        centre = std::make_unique<papers::FormSJZX>(ProgramBank(), ProgramPaper(), papers::FormSJZX::Panes::Hidden);
        centre->show();
        ASSERT_TRUE(centre->LoadAssembledPaper(test::kPaperName));
        import = new entry::FormDRSJ(ProgramBank());
        import->show();
        ASSERT_TRUE(test::waitFor([&] { return import->pane().hasDocument(); }));
        ASSERT_TRUE(openImport(QStringLiteral("期中")));
    }
    void TearDown() override
    {
        for (Made& m : made)
            m.doc.close();
        if (import) {
            entry::ImportDocWindow* paper = &import->docWindow();
            delete import.data();
            delete paper;
        }
        centre.reset();
        if (main)
            main->DocInsert.close();
        main.reset();
        test::closeBank();
    }

    static void storeDoc(qint64 id, const char* kind, const QString& text)
    {
        test::storeDoc(id, QString::fromLatin1(kind), text);
    }

    // An import paper named name.doc, opened into 自动录入新题 and analysed.
    bool openImport(const QString& name)
    {
        const QString html = dir.filePath(name + QStringLiteral(".html"));
        QFile f(html);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("<html><head><meta charset=\"utf-8\"></head><body><p>1．甲题</p><p>答案：A</p>"
                "<p>2．乙题</p><p>答案：B</p></body></html>");
        f.close();
        WordDoc d = WordDoc::open(html);
        const QString path = dir.filePath(name + QStringLiteral(".doc"));
        d.saveAsWord97(path);
        d.close();
        ScriptedFileChooser chooser{path};
        import->mOpen_Click();
        return chooser.unexpected() == 0 && import->mFX_Click();
    }

    // The documents each window makes, as the teacher's command makes them.
    QList<Made> makeShiJuanFromImport()
    {
        ui::ScriptedMessageBoxes none;
        import->makeShiJuan_Click();
        return {{"生成的试卷", import->DocSJTi}, {"生成的答案", import->DocSJDa}};
    }
    QList<Made> generateInCentre()
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        centre->Command3_Click();
        EXPECT_TRUE(boxes.shown().value(0).text.startsWith(kIncomplete)) << boxes.shown().value(0).text.toStdString();
        // The paper: the document on screen by the paper's name that no earlier command made.
        WordDoc paper;
        for (const WordDoc& d : WordDoc::unsavedOnScreen()) {
            const bool earlier = std::any_of(made.begin(), made.end(),
                                             [&](const Made& m) { return m.doc.documentId() == d.documentId(); });
            if (!earlier && d.title().startsWith(test::kPaperName))
                paper = d;
        }
        return {{"生成的试卷", paper}};
    }
    QList<Made> exportToWord()
    {
        QStringList row(TimuColumnCount);
        row[0] = QString::number(b.q[0]);
        papers::ExportChoices choices;
        choices.layout = 2; // questions and answers in documents of their own
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        const papers::WordExportResult r = papers::ExportCommand(ProgramBank(), choices, {row});
        return {{"导出的文档", r.questions}, {"导出的答案", r.answers}};
    }
    // Word排序 of the paper, its window closed without changing the paper: the document stays on screen.
    QList<Made> orderInWord()
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        closeMonitorWhenRead();
        centre->Command5_Click();
        EXPECT_EQ(boxes.shown().value(0).title, papers::kSaveOrderTitle);
        return {{papers::kOrderDocWhat, papers::DocSJZX}};
    }
    // Closes the modal monitor once its first pass has read the document.
    static void closeMonitorWhenRead()
    {
        QTimer::singleShot(100, [] {
            auto* m = qobject_cast<papers::FormSJZX_TZSX*>(QApplication::activeModalWidget());
            if (m && m->passed())
                m->close();
            else
                closeMonitorWhenRead();
        });
    }
    QList<Made> insertIntoWord()
    {
        ui::ScriptedMessageBoxes boxes;
        main->SelGridRow = 1;
        main->mtChaRuWord->trigger();
        return {{"插入Word中的题目", main->DocInsert}};
    }

    // Kills the office and returns what its end said (empty: no box).
    QString officeEnd(bool boxExpected)
    {
        office::OfficeApp& app = office::OfficeApp::instance();
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        ui::ScriptedMessageBoxes boxes;
        if (boxExpected)
            boxes.answer(Answer::Ok);
        EXPECT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        // The probe hears of the end after the windows that listened before it.
        EXPECT_TRUE(test::waitFor([&] { return ends == 1; }, 120'000));
        EXPECT_LE(boxes.shown().size(), 1);
        return boxes.shown().isEmpty() ? QString() : boxes.shown()[0].text;
    }

    test::SJZXBank b;
    QTemporaryDir dir;
    std::unique_ptr<Formmain> main;
    std::unique_ptr<papers::FormSJZX> centre;
    QPointer<entry::FormDRSJ> import;
    QList<Made> made;
};

// An office's end over each window's documents: every one not saved is named by its own name in the end's one
// box; once saved, it is not.
TEST_F(MadeDocs, AnOfficeEndNamesEachMadeDocumentNotSaved)
{
    const struct {
        const char* window;
        std::function<QList<Made>()> make;
        QList<bool> saved; // per document made, in order
    } cases[] = {
        {"自动录入新题", [this] { return makeShiJuanFromImport(); }, {false, false}},
        {"自动录入新题, the paper saved", [this] { return makeShiJuanFromImport(); }, {true, false}},
        {"试卷中心", [this] { return generateInCentre(); }, {false}},
        {"试卷中心, saved", [this] { return generateInCentre(); }, {true}},
        {"导出到Word", [this] { return exportToWord(); }, {false, false}},
        {"导出到Word, both saved", [this] { return exportToWord(); }, {true, true}},
        {"Word排序", [this] { return orderInWord(); }, {false}},
        {"Word排序, saved", [this] { return orderInWord(); }, {true}},
        {"插入Word", [this] { return insertIntoWord(); }, {false}},
        {"插入Word, saved", [this] { return insertIntoWord(); }, {true}},
    };
    int kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        made = c.make();
        ASSERT_EQ(made.size(), c.saved.size());
        QStringList named;
        for (qsizetype i = 0; i < made.size(); ++i) {
            ASSERT_TRUE(made[i].doc.isVisible());
            const QString title = made[i].doc.title();
            if (c.saved[i])
                made[i].doc.keepAs(dir.filePath(QStringLiteral("kept%1.doc").arg(++kept)));
            else
                named << made[i].what + QStringLiteral("“") + title + QStringLiteral("”");
        }
        const QString said = officeEnd(!named.isEmpty());
        EXPECT_EQ(said, office::madeDocsLost(named));
        ASSERT_TRUE(test::waitFor([&] { return import->pane().hasDocument(); }, 120'000));
        made.clear();
    }
}

// Answers every box, in whatever order they come: OK where it is the one button, else 取消.
class AnswerEach : public ui::MessageBoxes {
public:
    AnswerEach() : m_previous(install(this)) {}
    ~AnswerEach() override { install(m_previous); }
    Answer show(const ui::MessageBox& box) override
    {
        shown << box;
        return box.buttons == ui::Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    QList<ui::MessageBox> shown;

private:
    MessageBoxes* m_previous;
};

// Word排序's document going with the office while the monitor watches it: the end names it once, by its own
// name; the monitor, closing, offers the order it read last (kept from the paper here).
TEST_F(MadeDocs, WordPaiXusDocumentGoneWhileWatchedIsNamedOnce)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    QObject probe;
    int ends = 0;
    app.onEnded(&probe, [&] { ++ends; });
    AnswerEach boxes;
    std::function<void()> killWhenRead = [&] {
        QTimer::singleShot(100, &probe, [&] {
            auto* m = qobject_cast<papers::FormSJZX_TZSX*>(QApplication::activeModalWidget());
            if (m && m->passed())
                EXPECT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
            else
                killWhenRead();
        });
    };
    killWhenRead();
    centre->Command5_Click();
    EXPECT_TRUE(test::waitFor([&] { return ends == 1; }, 120'000));
    QStringList texts;
    for (const ui::MessageBox& b : boxes.shown)
        texts << b.text;
    const QString named = office::madeDocsLost(
        {papers::kOrderDocWhat + QStringLiteral("“") + papers::kOrderDocTitle + QStringLiteral("”")});
    EXPECT_EQ(texts.filter(papers::kOrderDocTitle), QStringList({named}));
    EXPECT_EQ(texts.size(), 2) << texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(test::waitFor([&] { return import->pane().hasDocument(); }, 120'000));
}

// The names a made document goes by: 自动录入新题's after the import's file, 试卷中心's the paper's, Word排序's
// its own; the same paper generated three times goes by three names, in its windows, in 退出's list and at an
// office's end.
TEST_F(MadeDocs, EachMadeDocumentGoesByANameOfItsOwn)
{
    made = makeShiJuanFromImport();
    EXPECT_EQ(made[0].doc.title(), QStringLiteral("期中"));
    EXPECT_EQ(made[1].doc.title(), QStringLiteral("期中（参考答案）"));
    const QStringList papers = {test::kPaperName, test::kPaperName + QStringLiteral("（2）"),
                                test::kPaperName + QStringLiteral("（3）")};
    for (int i = 0; i < 3; ++i) {
        const QList<Made> m = generateInCentre();
        ASSERT_EQ(m.size(), 1);
        ASSERT_FALSE(m[0].doc.isNull());
        made += m;
    }
    made += orderInWord();
    QStringList titles, named;
    for (const Made& m : made) {
        titles << m.doc.title();
        named << m.what + QStringLiteral("“") + m.doc.title() + QStringLiteral("”");
    }
    EXPECT_EQ(titles,
              QStringList({QStringLiteral("期中"), QStringLiteral("期中（参考答案）")}) + papers
                  + QStringList({papers::kOrderDocTitle}));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        EXPECT_FALSE(ui::AtQuit::settle(QStringLiteral("Quit")));
        ASSERT_EQ(boxes.shown().size(), 1);
        // The list names every document once, each by its own name.
        QStringList listed = boxes.shown()[0].text.section(QStringLiteral("\n\n"), 1).split(QLatin1Char('\n'));
        listed.sort();
        titles.sort();
        EXPECT_EQ(listed, titles);
    }
    EXPECT_EQ(officeEnd(true), office::madeDocsLost(named));
    ASSERT_TRUE(test::waitFor([&] { return import->pane().hasDocument(); }, 120'000));
}

// The generated paper's window is captioned with the paper's name alone, before and after a save.
TEST_F(MadeDocs, ThePapersWindowNamesThePaperAlone)
{
    made = generateInCentre();
    ASSERT_FALSE(made[0].doc.isNull());
    EXPECT_EQ(made[0].doc.windowTitle(), test::kPaperName);
    EXPECT_TRUE(test::waitFor([] { return test::officeWindow(test::kPaperName, true) != 0; }));
    made[0].doc.keepAs(dir.filePath(QStringLiteral("期中试卷.doc")));
    EXPECT_EQ(made[0].doc.windowTitle(), test::kPaperName);
    EXPECT_TRUE(test::waitFor([] { return test::officeWindow(test::kPaperName, true) != 0; }));
}

} // namespace

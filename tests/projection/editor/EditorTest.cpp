// quorshow's editor without the office: layout arithmetic, the list, the answer boxes, command states,
// the start, adding rows, moving and deleting questions.
#include "projection/EditorLayout.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"
#include "projection/store/StringBlock.h"
#include "projection/UserListDoc.h"
#include "core/windows/FileChooser.h"
#include "platform/os/Paths.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;
using ui::Answer;

namespace {

// ---- layout

TEST(EditorLayout, ResizeAndBars)
{
    // A case changes a geometry that has already been laid out once, then checks the result, so
    // its numbers start from those of "first layout".
    struct Case {
        const char* name;
        std::function<void(EditorGeometry&)> act;
        std::function<void(const EditorGeometry&)> check;
    };
    // The lengths are twips, the unit of the layout; the window test further down divides them by
    // 15 to get pixels.
    const int W = 15000, H = 9000;
    const QList<Case> cases = {
        {"first layout", [](EditorGeometry&) {},
         [](const EditorGeometry& g) {
             // Each part starts where the one before ends: 30 + 4695 = 4725 for the bar, and 60
             // more gives 4785 for the right side. Downwards it is 5190 + 420 = 5610 and 5610 + 60
             // = 5670, and the answer pane takes what is left.
             EXPECT_EQ(g.list, QRect(30, 0, 4695, H));
             EXPECT_EQ(g.barH, QRect(4725, 0, 60, H));
             EXPECT_EQ(g.ti, QRect(4785, 0, W - 4785, 5190));
             EXPECT_EQ(g.ctl, QRect(4785, 5190, W - 4785, 420));
             EXPECT_EQ(g.barW, QRect(4785, 5610, W - 4785, 60));
             EXPECT_EQ(g.da, QRect(4785, 5670, W - 4785, H - 5670));
         }},
        {"vertical bar far left stops at 2500", [](EditorGeometry& g) { dragVerticalBar(g, W, -9000, 30); },
         [](const EditorGeometry& g) {
             EXPECT_EQ(g.barH.left(), 2500);
             // A drag makes the list as wide as the bar's position less 60, so 2500 gives 2440.
             // The text column is 500 narrower than the list, and the panes start at 2500 + 60.
             EXPECT_EQ(g.list.width(), 2440);
             EXPECT_EQ(g.textColumn, 2440 - 500);
             EXPECT_EQ(g.ti.left(), 2560);
             EXPECT_EQ(g.da.left(), 2560);
             EXPECT_EQ(g.ctl.width(), W - 2560);
         }},
        {"vertical bar far right stops 1500 before the edge",
         [](EditorGeometry& g) { dragVerticalBar(g, W, 90000, 0); },
         [](const EditorGeometry& g) {
             // The stop is at 15000 - 1500 = 13500. The bar takes 60 of the rest, which leaves
             // 1440 for the question pane.
             EXPECT_EQ(g.barH.left(), W - 1500);
             EXPECT_EQ(g.ti.width(), 1440);
         }},
        {"horizontal bar up to the top", [](EditorGeometry& g) { dragHorizontalBar(g, H, -8000, 10); },
         [](const EditorGeometry& g) {
             // The question pane shrinks to 0 and no further, so the strip of controls (420) and
             // the bar (60) stay visible above the answer pane.
             EXPECT_EQ(g.ti.height(), 0);
             EXPECT_EQ(g.ctl.top(), 0);
             EXPECT_EQ(g.barW.top(), 420);
             EXPECT_EQ(g.da.top(), 480);
             EXPECT_EQ(g.da.height(), H - 480);
         }},
        {"horizontal bar past the bottom", [](EditorGeometry& g) { dragHorizontalBar(g, H, 20000, 0); },
         [](const EditorGeometry& g) {
             // Downwards the bar has no stop: it moves the full 20000, and the answer pane's
             // height is held at 0 instead of going negative.
             EXPECT_EQ(g.barW.top(), 5610 + 20000);
             EXPECT_EQ(g.ti.height(), 5190 + 20000);
             EXPECT_EQ(g.da.height(), 0);
         }},
        {"a drag moves by the pointer's travel", [](EditorGeometry& g) { dragHorizontalBar(g, H, 40, 10); },
         [](const EditorGeometry& g) {
             // The pointer went from 10 to 40, so everything moves by 30: 5610 to 5640, 5190 to
             // 5220 and 5670 to 5700.
             EXPECT_EQ(g.barW.top(), 5640);
             EXPECT_EQ(g.ti.height(), 5220);
             EXPECT_EQ(g.da.top(), 5700);
         }},
        {"too small a window gives no size below 0", [](EditorGeometry& g) { layoutResize(g, 3000, 2000); },
         [](const EditorGeometry& g) {
             // The right side starts at 4785, beyond a window 3000 wide, and the answer pane at
             // 5670, below one 2000 high, so both sizes are cut to 0.
             EXPECT_EQ(g.ti.width(), 0);
             EXPECT_EQ(g.da.height(), 0);
             EXPECT_GE(g.da.width(), 0);
         }},
        {"a resize after a drag closes the gap", [](EditorGeometry& g) {
             dragVerticalBar(g, W, 1000, 0);
             layoutResize(g, W, H);
         },
         [](const EditorGeometry& g) {
             // A drag leaves 30 twips between list and bar, because the list starts at 30 but is
             // sized as bar - 60. Here the bar goes to 4725 + 1000 = 5725 and the list to a width
             // of 5665; the resize then puts the bar at 30 + 5665 = 5695.
             EXPECT_EQ(g.barH.left(), g.list.left() + g.list.width());
             EXPECT_EQ(g.barH.left(), 5725 - 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorGeometry g;
        // Fresh geometry for each case, so one drag cannot affect the next.
        layoutResize(g, W, H);
        c.act(g);
        c.check(g);
    }
}

TEST(EditorLayout, GripDots)
{
    // Every 20 twips, the last at the end when the length is a multiple of 20, at 0.4 of the thickness.
    QList<QPointF> h = gripDots(100, 60, false);
    ASSERT_EQ(h.size(), 6);
    EXPECT_EQ(h.first(), QPointF(0, 24));
    EXPECT_EQ(h.last(), QPointF(100, 24));
    QList<QPointF> v = gripDots(110, 60, true);
    // A length of 110 also gives six, since the next dot would be at 120. For a vertical bar the
    // two coordinates change places.
    ASSERT_EQ(v.size(), 6);
    EXPECT_EQ(v.last(), QPointF(24, 100));
    // A negative length gives no dots.
    EXPECT_TRUE(gripDots(-5, 60, true).isEmpty());
}

// ---- the window

QString makeDocument(const QString& path, int questions, const QStringList& answers = {}, const QString& editPw = {})
{
    qvty::SettingsRecord r;
    r.setEditPassword(editPw);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(qvty::createDocument(path, r, os::appDir() + qvty::kTemplateFile));
    qvty::Document d;
    d.openReadOnly(path);
    // The document is opened for reading first and has to be reopened writable before questions
    // can be appended.
    d.reopenWritable();
    for (int i = 1; i <= questions; ++i) {
        qvty::QuestionFields f;
        f.tmwb = QStringLiteral("题%1").arg(i);
        // value() gives an empty string past the end of the list, so a test may pass fewer answers
        // than questions, or none.
        f.dawb = answers.value(i - 1);
        d.appendQuestion(f);
    }
    return path;
}

QStringList listTexts(const ui::FlexGrid& g, int col)
{
    QStringList t;
    // Row 0 is the header, so the questions start at row 1.
    for (int r = 1; r < g.rows(); ++r)
        t << g.textMatrix(r, col);
    return t;
}

QStringList storedTexts(const QString& path)
{
    // Opens the file a second time instead of asking the editor, so the result is what is stored
    // and not what the window shows. An entry reads like "2:题5", the number and then the text.
    qvty::Document d;
    d.openReadOnly(path);
    QStringList t;
    for (const qvty::ListRow& r : d.list())
        t << QStringLiteral("%1:%2").arg(r.xh).arg(r.tmwb);
    return t;
}

// Holds a real editor window whose surroundings are replaced: no office, no popup menu, no program
// end, and scripted answers for boxes, file choosers and passwords. The open document lives in
// globals that the window shares with the tests, so they are cleared on both sides of a test.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitShowPaths();
        QDir().mkpath(SetDir);
        // A recent list left by another test would fill the menu that some tests expect to be
        // empty.
        QFile::remove(SetDir + QStringLiteral("Recent.dat"));
        DocCn.reset();
        DocPath.clear();
        DocReadOnly = false;
        showHooks().ShowPlayer = nullptr;
        // The import command does not import here; its host is kept so that a test can call the
        // functions in it.
        editorImportHooks().ImportPaper = [this](QWidget*, const ImportHost& host) { importHosts.append(host); };
        AskPassword = [this](PwdPrompt, const QString&, const QByteArray&) {
            // Answers are used up in order, and with none left the password counts as refused.
            return passwords.isEmpty() ? false : passwords.takeFirst();
        };
        w = std::make_unique<Form1ZhiZuoShiJuan>();
        // Set before Form_Load, which the tests call themselves.
        w->withOffice = false;
        w->popupMenu = [](QMenu*) {};
        w->endProgram = [] {};
    }
    void TearDown() override
    {
        // The window goes first, while the hooks it may call are still in place. The hooks capture
        // this fixture, so they are cleared next.
        w.reset();
        AskPassword = nullptr;
        showHooks().ShowPlayer = nullptr;
        editorImportHooks().ImportPaper = nullptr;
        // Closes the document before the temporary folder that holds its file is removed.
        DocCn.reset();
        DocPath.clear();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    void open(const QString& path)
    {
        w->Form_Load();
        ASSERT_TRUE(w->OpenFile(path));
    }
    // Which of the document commands are enabled, by name.
    QStringList enabled() const
    {
        QStringList on;
        // The table fixes the order of the names returned, so the lists that tests compare with
        // must be written in the same order.
        const std::pair<const char*, bool> states[] = {
            {"保存", w->mfSave->isEnabled()},         {"另存为", w->mfSaveAs->isEnabled()},
            {"导入试卷", w->mfDaoRuShiJuan->isEnabled()}, {"设置", w->mSet->isEnabled()},
            {"播放", w->mYL->isEnabled()},            {"媒体", w->mmt->menuAction()->isEnabled()},
            {"添加题目", w->Command5->isEnabled()},   {"保存题目", w->Command15->isEnabled()},
            {"上移", w->Command6->isEnabled()},       {"删除", w->mtDelSel->isEnabled()},
            {"插入题目媒体", w->mfTimuMedia->isEnabled()}, {"删除答案媒体", w->Mscdamt->isEnabled()},
        };
        for (const auto& [name, state] : states)
            if (state)
                on << QString::fromUtf8(name);
        return on;
    }

    // Unscripted boxes and choosers fail the test instead of waiting for a click.
    ui::ScriptedMessageBoxes noBoxes;
    ScriptedFileChooser noFiles;
    QTemporaryDir dir;
    std::unique_ptr<Form1ZhiZuoShiJuan> w;
    QList<bool> passwords;
    QList<ImportHost> importHosts;
};

TEST_F(Editor, AnswerBoxesFromTheStoredText)
{
    struct Case {
        QString text;
        QString ticked;
    };
    // Capital A to D in plain ASCII tick a box wherever they stand in the text. Lower case and
    // full-width letters tick nothing, and E has no box.
    const QList<Case> cases = {
        {QStringLiteral("BD"), QStringLiteral("BD")}, {QStringLiteral("答案：C"), QStringLiteral("C")},
        {QStringLiteral("bd"), {}},                   {QStringLiteral("ABCDE"), QStringLiteral("ABCD")},
        {QStringLiteral("ＡＢ"), {}},                 {{}, {}},
    };
    QStringList answers;
    for (const Case& c : cases)
        answers << c.text;
    open(makeDocument(file(QStringLiteral("a.QVTY")), int(cases.size()), answers));
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        // Rows count from 1. Selecting a row also clears the ticks of the row before: after "BD"
        // the second row gives "C", not "BCD".
        w->SelectRow(i + 1);
        EXPECT_EQ(w->TickedLetters(), cases[i].ticked);
    }
    // SetDaAn only ticks: a box ticked before stays.
    w->InitChoice();
    w->Check1[0]->setChecked(true);
    w->SetDaAn(QStringLiteral("C"));
    EXPECT_EQ(w->TickedLetters(), QStringLiteral("AC"));
}

TEST_F(Editor, CommandStates)
{
    // "播放" is missing because no player hook is set yet; it is checked separately below.
    const QStringList all = {"保存", "另存为", "导入试卷", "设置", "媒体", "添加题目", "保存题目", "上移", "删除",
                             "插入题目媒体", "删除答案媒体"};
    w->Form_Load();
    EXPECT_EQ(enabled(), QStringList());

    // "MAKE" with a path that does not exist: offered for "新建"; cancelled, nothing is open.
    {
        ScriptedFileChooser chooser{QString()};
        DocPath = file(QStringLiteral("新的.QVTY"));
        w->StartWithMake();
        EXPECT_EQ(chooser.requests().size(), 1);
        EXPECT_EQ(chooser.requests().value(0).start, file(QStringLiteral("新的.QVTY")));
        EXPECT_EQ(enabled(), QStringList());
        // The path given at the start is dropped with the cancel, so no document that was not made
        // stays named as open.
        EXPECT_TRUE(DocPath.isEmpty());
    }
    // "MAKE" with an existing document opens it.
    const QString doc = makeDocument(file(QStringLiteral("a.QVTY")), 2);
    DocPath = doc;
    w->StartWithMake();
    EXPECT_EQ(DocPath, doc);
    EXPECT_EQ(enabled(), all);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("quorshow - ") + doc);

    // The player is another window: "播放" follows its hook.
    showHooks().ShowPlayer = [] { return static_cast<QWidget*>(nullptr); };
    // Works the command states out again, now that a player hook is present.
    w->ShowMainMenu(true);
    EXPECT_TRUE(w->mYL->isEnabled());

    // Read-only: writing commands off, reading ones on.
    const QString ro = makeDocument(file(QStringLiteral("ro.QVTY")), 2, {}, QStringLiteral("pw"));
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    // The edit password is refused. The document still opens, but as read-only and after a
    // message.
    passwords = {false};
    ASSERT_TRUE(w->OpenFile(ro));
    EXPECT_EQ(boxes.shown().value(0).text, kEditPwdRefused);
    EXPECT_TRUE(DocReadOnly);
    EXPECT_EQ(enabled(), QStringList({"另存为", "播放", "媒体"}));
    // A refused opening keeps the read-only document shown and usable.
    const QString other = makeDocument(file(QStringLiteral("open.QVTY")), 1);
    {
        qvty::Document d;
        d.openReadOnly(other);
        d.reopenWritable();
        // The stored settings are read first and changed in one field, so writing them back keeps
        // the others.
        qvty::SettingsRecord r = d.readSettings();
        r.setOpenPassword(QStringLiteral("o"));
        d.writeSettings(r, std::nullopt);
    }
    ui::ScriptedMessageBoxes refused{Answer::Ok};
    passwords = {false};
    // A refused open password is stricter than a refused edit password: OpenFile fails and the
    // document shown before stays.
    EXPECT_FALSE(w->OpenFile(other));
    EXPECT_EQ(refused.shown().value(0).text, kOpenPwdRefused);
    EXPECT_EQ(DocPath, ro);
    EXPECT_EQ(listTexts(*w->MSFlexGrid1, 4), QStringList({"题1", "题2"}));
}

TEST_F(Editor, StartKeepsTheRecentListAndOpensNothing)
{
    // No list: one disabled "（无）".
    w->Form_Load();
    EXPECT_EQ(w->mZJDK[0]->text(), QStringLiteral("（无）"));
    EXPECT_FALSE(w->mZJDK[0]->isEnabled());

    const QString a = makeDocument(file(QStringLiteral("a.QVTY")), 1);
    const QString gone = file(QStringLiteral("gone.QVTY"));
    QFile list(SetDir + QStringLiteral("Recent.dat"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("'x\nabs:" + a + "\nabs:" + gone + "\n").toUtf8());
    list.close();
    // The first window loaded before the list existed. A second one is needed to read the file
    // just written.
    auto second = std::make_unique<Form1ZhiZuoShiJuan>();
    second->withOffice = false;
    second->Form_Load();
    EXPECT_EQ(second->mZJDK[0]->text(), QStringLiteral("1.") + a);
    EXPECT_TRUE(second->mZJDK[0]->isEnabled());
    // A missing file keeps its place and number in the menu, but is marked and cannot be chosen.
    EXPECT_EQ(second->mZJDK[1]->text(), QStringLiteral("2.") + gone + QStringLiteral("(文件不存在)"));
    EXPECT_FALSE(second->mZJDK[1]->isEnabled());
    EXPECT_TRUE(DocPath.isEmpty());
    EXPECT_FALSE(second->mfSave->isEnabled());
    EXPECT_EQ(second->MSFlexGrid1->rows(), 2);
    // Without a document the grid keeps one row below the header, and a height of 0 hides it.
    EXPECT_EQ(second->MSFlexGrid1->rowHeight(1), 0);

    // A recent item opens its document.
    second->mZJDK_Click(0);
    EXPECT_EQ(DocPath, a);
    EXPECT_EQ(listTexts(*second->MSFlexGrid1, 4), QStringList({"题1"}));
}

TEST_F(Editor, AddingRows)
{
    open(makeDocument(file(QStringLiteral("a.QVTY")), 5));
    w->Command5_Click();
    ui::FlexGrid& g = *w->MSFlexGrid1;
    // One header row, five stored questions and the new one.
    ASSERT_EQ(g.rows(), 7);
    EXPECT_EQ(g.textMatrix(6, 0), QStringLiteral("6"));
    // The new row has its number and nothing else.
    for (int c = 1; c < 6; ++c)
        EXPECT_TRUE(g.textMatrix(6, c).isEmpty()) << c;
    EXPECT_EQ(CurXH, 6);
    EXPECT_EQ(w->currentRow(), 6);
    EXPECT_EQ(g.row(), 6);
    EXPECT_EQ(w->mfTimuMedia->text(), QStringLiteral("插入多媒体文件到第 6 题题目"));
    EXPECT_EQ(w->mfDaAnMedia->text(), QStringLiteral("插入多媒体文件到第 6 题答案"));
    EXPECT_EQ(w->TickedLetters(), QString());
    w->Command5_Click();
    EXPECT_EQ(g.rows(), 8);
    EXPECT_EQ(w->currentRow(), 7);
    // Nothing is stored by adding.
    EXPECT_EQ(storedTexts(DocPath).size(), 5);

    // A new document lists its placeholder "1"; adding makes row 2 current.
    ScriptedFileChooser chooser{file(QStringLiteral("新.QVTY"))};
    w->MfNew_Click();
    EXPECT_EQ(DocPath, file(QStringLiteral("新.QVTY")));
    EXPECT_EQ(listTexts(g, 0), QStringList({"1"}));
    // The same row 1 that has height 0 without a document is shown at full height once a document
    // is open.
    EXPECT_EQ(g.rowHeight(1), 300);
    w->Command5_Click();
    EXPECT_EQ(listTexts(g, 0), QStringList({"1", "2"}));
    EXPECT_EQ(CurXH, 2);
}

TEST_F(Editor, NewDocumentQuestionsAndFailures)
{
    w->Form_Load();
    const QString target = file(QStringLiteral("b.QVTY"));
    // An existing file of size 0, so a later check of the size tells whether the editor has
    // written to it.
    QFile(target).open(QIODevice::WriteOnly);
    {
        // Cancel in the first question keeps the file.
        ScriptedFileChooser chooser{target};
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        w->MfNew_Click();
        EXPECT_EQ(boxes.shown().value(0).text, kReplaceExisting);
        EXPECT_EQ(QFileInfo(target).size(), 0);
        EXPECT_FALSE(w->mfSave->isEnabled());
    }
    {
        // A file that cannot be made shows the error and makes nothing.
        ScriptedFileChooser chooser{file(QStringLiteral("无此文件夹/c.QVTY"))};
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w->MfNew_Click();
        EXPECT_EQ(boxes.shown().size(), 1);
        EXPECT_FALSE(w->mfSave->isEnabled());
        EXPECT_TRUE(DocPath.isEmpty());
    }
    {
        // A name typed without the extension gets ".QVTY" (any case counts as having it).
        ScriptedFileChooser chooser{file(QStringLiteral("无扩展名")), file(QStringLiteral("小写.qvty"))};
        w->MfNew_Click();
        EXPECT_EQ(DocPath, file(QStringLiteral("无扩展名.QVTY")));
        // The extension is added before the file is made, so nothing is left under the bare name.
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("无扩展名"))));
        w->MfNew_Click();
        EXPECT_EQ(DocPath, file(QStringLiteral("小写.qvty")));
    }
    {
        ScriptedFileChooser chooser{target};
        // Replacing an existing file takes two confirmations, first Ok and then Yes.
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Yes};
        w->MfNew_Click();
        EXPECT_EQ(DocPath, target);
        // The empty file from the start of the test has been replaced by a real document.
        EXPECT_GT(QFileInfo(target).size(), 0);
        EXPECT_TRUE(w->mfSave->isEnabled());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("quorshow - ") + target);
    }
}

TEST_F(Editor, DeletePrompts)
{
    struct Case {
        const char* name;
        int current, popup;
        Answer answer;
        QString prompt;
        QStringList stored;
        int currentAfter;
    };
    // The range runs between the current row and the clicked one in rising order, with the header
    // counted as row 1: current 3 and clicked 0 give 1 - 3. Afterwards the question that moved
    // into the first deleted place is current: deleting 2 - 4 of five leaves 题5 as number 2. A
    // cancel keeps the current row.
    const QList<Case> cases = {
        {"rows 2 to 4", 2, 4, Answer::Ok, QStringLiteral("确实要删除题目 2 - 4"), {"1:题1", "2:题5"}, 2},
        {"from the header", 3, 0, Answer::Ok, QStringLiteral("确实要删除题目 1 - 3"), {"1:题4", "2:题5"}, 1},
        {"upwards", 4, 2, Answer::Cancel, QStringLiteral("确实要删除题目 2 - 4"),
         {"1:题1", "2:题2", "3:题3", "4:题4", "5:题5"}, 4},
        {"one row", 2, 2, Answer::Ok, QStringLiteral("确实要删除题目 2 - 2"), {"1:题1", "2:题3", "3:题4", "4:题5"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case, because a deletion changes what is stored.
        const QString path = makeDocument(file(QString::fromUtf8(c.name) + QStringLiteral(".QVTY")), 5);
        open(path);
        w->SelectRow(c.current);
        // Reports the row under the right button, which gives the far end of the range. The popup
        // menu is replaced by nothing, so the command is called directly.
        w->gridMouseUp(Qt::RightButton, c.popup);
        ui::ScriptedMessageBoxes boxes{c.answer};
        w->mtDelSel_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, c.prompt);
        EXPECT_EQ(boxes.shown()[0].title, kDeleteTitle);
        EXPECT_EQ(storedTexts(path), c.stored);
        // The list, the current number and the caption describe what is stored now.
        EXPECT_EQ(listTexts(*w->MSFlexGrid1, 0).size(), c.stored.size());
        EXPECT_EQ(w->currentRow(), c.currentAfter);
        EXPECT_EQ(CurXH, c.currentAfter);
        // CurID must follow as well: the id at this row changes when later questions move up.
        EXPECT_EQ(CurID, w->rowId(c.currentAfter));
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("第 %1 题").arg(c.currentAfter)));
    }
}

TEST_F(Editor, DeletingRowsOfTheListOnlyAndEverything)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), 2);
    open(path);
    w->Command5_Click();
    w->gridMouseUp(Qt::RightButton, 3);
    // One Ok for each of the two deletions below.
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    w->mtDelSel_Click();
    // Row 3 was added to the list but not saved, so deleting it leaves both stored questions
    // alone.
    EXPECT_EQ(storedTexts(path).size(), 2);
    EXPECT_EQ(listTexts(*w->MSFlexGrid1, 4), QStringList({"题1", "题2"}));

    w->SelectRow(1);
    w->gridMouseUp(Qt::RightButton, 2);
    w->mtDelSel_Click();
    EXPECT_TRUE(storedTexts(path).isEmpty());
    // With everything deleted the list shows its placeholder row "1", and a CurID of 0 means that
    // no stored question stands behind it.
    EXPECT_EQ(listTexts(*w->MSFlexGrid1, 0), QStringList({"1"}));
    EXPECT_EQ(CurXH, 1);
    EXPECT_EQ(CurID, 0);
}

TEST_F(Editor, MovesAreStoredAndListRowsStayLast)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), 3);
    open(path);
    ui::FlexGrid& g = *w->MSFlexGrid1;
    w->SelectRow(3);
    // The id is remembered because the row number changes with the move, while the id stays with
    // the question.
    const qint64 moved = CurID;
    w->Command6_Click();
    EXPECT_EQ(listTexts(g, 4), QStringList({"题1", "题3", "题2"}));
    EXPECT_EQ(listTexts(g, 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(storedTexts(path), QStringList({"1:题1", "2:题3", "3:题2"}));
    // The current question is the one moved, under its new number.
    EXPECT_EQ(CurXH, 2);
    EXPECT_EQ(w->rowId(w->currentRow()), moved);
    EXPECT_EQ(w->mfTimuMedia->text(), QStringLiteral("插入多媒体文件到第 2 题题目"));

    // Up from row 1 and down from the last stored row change nothing; a list row does not move.
    w->SelectRow(1);
    w->Command6_Click();
    w->SelectRow(3);
    w->Command7_Click();
    // Adds a fourth row that exists in the list alone and makes it current. The move up that
    // follows must not put it among the stored questions.
    w->Command5_Click();
    w->Command6_Click();
    EXPECT_EQ(listTexts(g, 4), QStringList({"题1", "题3", "题2", ""}));
    EXPECT_EQ(storedTexts(path), QStringList({"1:题1", "2:题3", "3:题2"}));

    // The order comes back on reopening.
    w->OpenFile(path);
    // The added row was not stored, so it is gone after reopening; the moved order was stored and
    // remains.
    EXPECT_EQ(listTexts(g, 4), QStringList({"题1", "题3", "题2"}));
}

TEST_F(Editor, HelpUpdateAndAbout)
{
    w->Form_Load();
    QStringList opened;
    w->openHelp = [&](const QString& p) {
        opened << p;
        // Returning false says that the help file could not be opened, which brings up the message
        // with its path.
        return false;
    };
    // Three boxes are expected in this order: help, update without an address, about. The update
    // that finds its address shows none, so "about" is at index 2.
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok, Answer::Ok};
    w->Mhelp_Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opened[0])) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].endsWith(kHelpFileName));
    EXPECT_EQ(boxes.shown().value(0).text, kNoAssociatedHelp + QStringLiteral("\n\n") + opened[0]);

    // The update page comes from update.ini; with none set the command says where to set it.
    QDir().mkpath(os::sysDir());
    QString url;
    w->openUrl = [&](const QString& u) { url = u; };
    w->mFindUp_Click();
    EXPECT_TRUE(url.isEmpty());
    EXPECT_TRUE(boxes.shown().value(1).text.contains(QStringLiteral("update.ini")));
    {
        // The inner block matters: QSettings writes its file when it is destroyed, before the
        // command reads it again.
        QSettings ini(os::sysDir() + QStringLiteral("update.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("update/SoftwareInfoUrl"), QStringLiteral("https://example.org/quorshow"));
    }
    w->mFindUp_Click();
    EXPECT_EQ(url, QStringLiteral("https://example.org/quorshow"));
    w->Mabout_Click();
    EXPECT_EQ(boxes.shown().value(2).text, QStringLiteral("quorshow V1.0"));
}

TEST_F(Editor, PlayAsksForTheUserListFirst)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), 1);
    int shown = 0;
    showHooks().ShowPlayer = [&]() -> QWidget* {
        ++shown;
        return nullptr;
    };
    open(path);
    // Set to false first, so the true found below comes from the play command.
    PlayFromEditor = false;
    w->mYL_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(PlayFromEditor);
    EXPECT_TRUE(PlayAllowed);

    // A document asking for a user list is not played: the store's message, no player.
    const QString listDoc = makeDocument(file(QStringLiteral("名单.QVTY")), 1);
    test::askForUserList(listDoc);
    // Opening such a document is allowed; it is the play command that refuses.
    ASSERT_TRUE(w->OpenFile(listDoc));
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    w->mYL_Click();
    // The count is still 1 from the first document, so the player was not started a second time.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes.shown().value(0).text, kUserListRefused);
}

} // namespace

namespace {

TEST_F(Editor, ImportCommandHandsOverTheDocumentAndShowsTheLastImported)
{
    open(makeDocument(file(QStringLiteral("a.QVTY")), 2));
    w->mfDaoRuShiJuan_Click();
    ASSERT_EQ(importHosts.size(), 1);
    const ImportHost& host = importHosts[0];
    // The import gets the editor's own open document and not a second one on the same file.
    EXPECT_EQ(host.document(), DocCn.get());
    // Nothing is unsaved, so this has to answer true without a box; an unscripted box would fail
    // the test.
    EXPECT_TRUE(host.askSaveCurrent());
    qvty::QuestionFields f;
    f.tmwb = QStringLiteral("导入的题");
    f.dawb = QStringLiteral("B");
    const qint64 id = DocCn->appendQuestion(f);
    // Takes the id of the last question imported. The editor then reloads the list, selects that
    // question and ticks its answer.
    host.afterImport(id);
    EXPECT_EQ(listTexts(*w->MSFlexGrid1, 4), QStringList({"题1", "题2", "导入的题"}));
    EXPECT_EQ(w->currentRow(), 3);
    EXPECT_EQ(CurID, id);
    EXPECT_EQ(w->TickedLetters(), QStringLiteral("B"));
    EXPECT_TRUE(w->isMaximized());
}

} // namespace

namespace {

void dragBar(QWidget* bar, QPoint from, QPoint to)
{
    // The events are sent straight to the bar, so each is handled before the next, and the target
    // may lie far outside the bar, as when a pressed button holds the mouse. The release reports
    // no button as still held.
    QMouseEvent press(QEvent::MouseButtonPress, from, bar->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &press);
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, bar->mapToGlobal(to), Qt::LeftButton, {}, {});
    QApplication::sendEvent(bar, &release);
}

TEST_F(Editor, BarsMinimiseAndRestore)
{
    w->Form_Load();
    w->resize(1000, 700);
    w->show();
    QApplication::processEvents();
    // The inner size in twips, so that it can be compared with the geometry.
    const QSize inner = w->innerTwips();
    EditorGeometry g = w->geometryNow();
    EXPECT_EQ(g.da.left() + g.da.width(), inner.width());
    EXPECT_EQ(g.da.top() + g.da.height(), inner.height());
    // Widgets are placed in pixels, at 15 twips to the pixel.
    EXPECT_EQ(w->PictureTi->geometry(), QRect(g.ti.left() / 15, 0, g.ti.width() / 15, g.ti.height() / 15));

    // The vertical bar dragged far left stops at 2500 twips; the list's text column follows.
    dragBar(w->PictureH, QPoint(2, 50), QPoint(-900, 50));
    g = w->geometryNow();
    EXPECT_EQ(g.barH.left(), 2500);
    EXPECT_EQ(g.list.width(), 2440);
    // The text column is the list's width less 500: 2440 - 500 = 1940.
    EXPECT_EQ(w->MSFlexGrid1->colWidth(4), 1940);
    // The release must end the drag, or later moves of the mouse would go on shifting the bar.
    EXPECT_FALSE(w->DragH);
    // The horizontal bar dragged below the window: the answer pane is 0 high.
    dragBar(w->PictureW, QPoint(50, 2), QPoint(50, 2000));
    EXPECT_EQ(w->geometryNow().da.height(), 0);
    EXPECT_EQ(w->PictureDa->height(), 0);

    // Minimised, nothing moves; restored, laid out again for the size it comes back with.
    const EditorGeometry before = w->geometryNow();
    w->setWindowState(Qt::WindowMinimized);
    // Called directly, so the handler is sure to run in the minimised state.
    w->Form_Resize();
    EXPECT_EQ(w->geometryNow().ti, before.ti);
    EXPECT_EQ(w->geometryNow().list, before.list);
    w->setWindowState(Qt::WindowNoState);
    w->resize(1200, 800);
    QApplication::processEvents();
    g = w->geometryNow();
    EXPECT_EQ(g.list.width(), 2440);
    // The resize closes the gap left by the drag, so the bar goes from 2500 to 30 + 2440 = 2470.
    EXPECT_EQ(g.barH.left(), 2470);
    EXPECT_EQ(g.ti.height(), before.ti.height());
    EXPECT_EQ(g.ti.left() + g.ti.width(), w->innerTwips().width());
    // The answer pane gets the height that remains below its top, or 0 if the bar is still below
    // the window.
    EXPECT_EQ(g.da.height(), std::max(0, w->innerTwips().height() - g.da.top()));
    // The window keeps room for both stops.
    EXPECT_GE(w->centralWidget()->minimumWidth() * 15, kBarHMinLeft + kBarHRightStop);
}

} // namespace

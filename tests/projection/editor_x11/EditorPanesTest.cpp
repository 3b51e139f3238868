// The editor with its two office panes on a real X server, driven through its handlers and WordDoc calls.
#include "core/windows/FileChooser.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/DocPlay.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/FormPWD.h"
#include "projection/FormQVTY.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"
#include "projection/TypeText.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"
#include "support/AtPoints.h"
#include "support/BoxesOver.h"
#include "support/OfficeTestEnv.h"
#include "support/PaneView.h"
#include "support/X11Windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>

using namespace quor;
using namespace quor::show;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

QString plain(QString t) { return t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0x07)); }

QString makeDocument(const QString& path, const QStringList& questions, const QString& editPw = {},
                     const QString& openPw = {})
{
    qvty::SettingsRecord r;
    r.setEditPassword(editPw);
    r.setOpenPassword(openPw);
    EXPECT_TRUE(qvty::createDocument(path, r, os::appDir() + qvty::kTemplateFile));
    qvty::Document d;
    d.openReadOnly(path);
    d.reopenWritable();
    for (const QString& q : questions) {
        office::WordDoc w = office::WordDoc::createHidden();
        w.setText(q);
        QString text;
        qvty::QuestionFields f;
        f.tmbin = SaveDoc(w, text);
        f.tmwb = text;
        w.close();
        d.appendQuestion(f);
    }
    return path;
}

QString shownQuestionOf(const std::unique_ptr<Form1ZhiZuoShiJuan>& w)
{
    return plain(w->DocTi->documentText());
}

QStringList stored(const QString& path)
{
    qvty::Document d;
    d.openReadOnly(path);
    QStringList t;
    for (const qvty::ListRow& r : d.list())
        t << plain(r.tmwb);
    return t;
}

class EditorPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitShowPaths();
        QDir().mkpath(SetDir);
        DocCn.reset();
        DocPath.clear();
        DocReadOnly = false;
        AskPassword = [this](PwdPrompt, const QString&, const QByteArray&) {
            return passwords.isEmpty() ? false : passwords.takeFirst();
        };
        w = std::make_unique<Form1ZhiZuoShiJuan>();
        w->popupMenu = [](QMenu*) {};
        w->endProgram = [] {};
        w->resize(1000, 700);
        w->show();
        w->Form_Load();
        ASSERT_TRUE(test::waitFor([&] { return w->isVisible(); }));
        ASSERT_NE(w->DocTi, nullptr);
        ASSERT_NE(w->DocDa, nullptr);
    }
    void TearDown() override
    {
        w.reset();
        AskPassword = nullptr;
        DocCn.reset();
        DocPath.clear();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString shownQuestion() const { return plain(w->DocTi->documentText()); }
    QString shownAnswer() const { return plain(w->DocDa->documentText()); }

    ui::ScriptedMessageBoxes noBoxes;
    ScriptedFileChooser noFiles;
    QTemporaryDir dir;
    std::unique_ptr<Form1ZhiZuoShiJuan> w;
    QList<bool> passwords;
};

TEST_F(EditorPanes, NewAddFillTickSaveReopen)
{
    const QString path = file(QStringLiteral("新.QVTY"));
    {
        ScriptedFileChooser chooser{path};
        w->MfNew_Click();
    }
    ASSERT_EQ(DocPath, path);
    EXPECT_EQ(shownQuestion(), QString());
    // The placeholder "1" takes the first question.
    w->DocTi->document().setText(QStringLiteral("一加一等于几？"));
    w->Check1[1]->setChecked(true);
    EXPECT_TRUE(w->CurrentChanged());
    w->mfSave_Click();
    EXPECT_EQ(stored(path), QStringList({"一加一等于几？"}));
    EXPECT_FALSE(w->CurrentChanged());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("quorshow - ") + path);

    w->Command5_Click();
    w->DocTi->document().setText(QStringLiteral("二加二等于几？"));
    w->DocDa->document().setText(QStringLiteral("四"));
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({"一加一等于几？", "二加二等于几？"}));
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(2, 0), QStringLiteral("2"));
    EXPECT_EQ(w->rowId(2), CurID);

    ASSERT_TRUE(w->OpenFile(path));
    EXPECT_EQ(shownQuestion(), QStringLiteral("一加一等于几？"));
    EXPECT_EQ(w->TickedLetters(), QStringLiteral("B"));
    w->SelectRow(2);
    EXPECT_EQ(shownQuestion(), QStringLiteral("二加二等于几？"));
    EXPECT_EQ(shownAnswer(), QStringLiteral("四"));
    EXPECT_EQ(w->TickedLetters(), QString());
    EXPECT_FALSE(w->CurrentChanged());
}

// Keys typed once 保存题目 has read the panes, before it ends, are not stored: the question stays changed, and
// leaving it asks.
TEST_F(EditorPanes, KeysTypedDuringAStoreStayUnsavedAndLeavingAsks)
{
    const QString path = file(QStringLiteral("存.QVTY"));
    {
        ScriptedFileChooser chooser{path};
        w->MfNew_Click();
    }
    ASSERT_EQ(DocPath, path);
    ASSERT_TRUE(test::clickInto(*w->DocTi));
    test::xdotool({"type", "--delay", "30", " E7X"});
    ASSERT_TRUE(test::waitFor([&] { return shownQuestion().endsWith(QStringLiteral("E7X")); }));
    {
        const test::AtPoints typing(test::AtSteps({TestPoint::EditorStore}, [&](const QString&) {
            test::xdotool({"type", "--delay", "30", "DURING"});
            EXPECT_TRUE(test::waitFor([&] { return shownQuestion().endsWith(QStringLiteral("DURING")); }));
        }));
        ASSERT_TRUE(w->Command15_Click());
    }
    EXPECT_EQ(stored(path), QStringList({QStringLiteral(" E7X")}));
    EXPECT_TRUE(w->CurrentChanged());
    ui::ScriptedMessageBoxes boxes{Answer::Cancel};
    EXPECT_FALSE(w->AskSaveCurrent());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kSaveCurrentQuestion);
}

TEST_F(EditorPanes, TheSaveQuestionWithEachAnswer)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), {"题一", "题二"});
    ASSERT_TRUE(w->OpenFile(path));
    w->DocTi->document().setText(QStringLiteral("改过的题一"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        w->SelectRow(2);
        EXPECT_EQ(boxes.shown().value(0).text, kSaveCurrentQuestion);
        EXPECT_EQ(w->currentRow(), 1);
        EXPECT_EQ(shownQuestion(), QStringLiteral("改过的题一"));
    }
    {
        ui::ScriptedMessageBoxes boxes{Answer::No};
        w->SelectRow(2);
        EXPECT_EQ(w->currentRow(), 2);
        EXPECT_EQ(shownQuestion(), QStringLiteral("题二"));
        EXPECT_EQ(stored(path), QStringList({"题一", "题二"}));
    }
    w->SelectRow(1);
    w->DocTi->document().setText(QStringLiteral("改过的题一"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes};
        w->Command5_Click();
        EXPECT_EQ(stored(path), QStringList({"改过的题一", "题二"}));
        EXPECT_EQ(w->currentRow(), 3);
    }
    // Ticking a box is a change too; closing the window asks.
    w->Check1[0]->setChecked(true);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
    }
    int ended = 0;
    w->endProgram = [&] { ++ended; };
    {
        ui::ScriptedMessageBoxes boxes{Answer::No};
        EXPECT_TRUE(w->close());
        EXPECT_EQ(ended, 1);
    }
    EXPECT_EQ(stored(path).size(), 2);
}

// The office killed while the teacher edits question 2: one sentence says what was lost, a new office
// shows question 2 again as stored, and the editing goes on. A closed editor hears no later end.
TEST_F(EditorPanes, AnOfficeKilledDuringAnEditIsToldAndTheQuestionShownAgain)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), {"题一", "题二", "题三"});
    ASSERT_TRUE(w->OpenFile(path));
    w->SelectRow(2);
    w->activateWindow();
    ASSERT_TRUE(test::waitFor([&] { return w->isActiveWindow(); }));
    w->DocTi->document().setText(QStringLiteral("改了一半的题二"));
    w->Check1[2]->setChecked(true);
    office::OfficeApp& app = office::OfficeApp::instance();
    const quint64 generation = app.generation();

    test::ScriptedBoxesOver boxes{Answer::Ok};
    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    ASSERT_TRUE(test::waitFor([&] { return !boxes.shown().isEmpty(); }, 120'000));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("办公软件已不再响应，第 2 题未保存的修改已丢失，题目将重新显示。"));
    EXPECT_EQ(boxes.over[0], w.get()) << "the box goes over the editor";
    ASSERT_TRUE(
        test::waitFor([&] { return w->DocTi->hasDocument() && shownQuestion() == QStringLiteral("题二"); }, 120'000))
        << shownQuestion().toStdString();
    EXPECT_GT(app.generation(), generation);
    EXPECT_EQ(w->currentRow(), 2);
    EXPECT_EQ(w->TickedLetters(), QString());
    EXPECT_FALSE(w->CurrentChanged());
    EXPECT_EQ(stored(path), QStringList({"题一", "题二", "题三"}));

    w->DocTi->document().setText(QStringLiteral("重新改过的题二"));
    w->Check1[1]->setChecked(true);
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({"题一", "重新改过的题二", "题三"}));
    w->SelectRow(3);
    EXPECT_EQ(shownQuestion(), QStringLiteral("题三"));
    w->SelectRow(2);
    EXPECT_EQ(w->TickedLetters(), QStringLiteral("B"));
    EXPECT_EQ(boxes.shown().size(), 1);

    ASSERT_TRUE(w->close());
    QObject probe;
    bool told = false;
    app.onEnded(&probe, [&] { told = true; });
    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    ASSERT_TRUE(test::waitFor([&] { return told; }, 120'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(app.answers()) << "the closed editor started an office";
}

// The office killed while the teacher works in the editor or in another window (a terminal): the editor's
// panes come back with the current question, and it speaks over itself only when they held an edit.
TEST_F(EditorPanes, AnOfficeKilledIsToldOnlyOfAnEditThePanesHeld)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), {"题一", "题二"});
    ASSERT_TRUE(w->OpenFile(path));
    w->SelectRow(1);
    office::OfficeApp& app = office::OfficeApp::instance();
    const struct {
        const char* name;
        bool inFront; // else behind another window
        bool edited;
    } cases[] = {
        {"in front", true, false},
        {"in front, edited", true, true},
        {"behind another window", false, false},
        {"behind another window, edited", false, true},
    };
    for (const auto& [name, inFront, edited] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(test::waitFor([&] { return w->DocTi->hasDocument() && shownQuestion() == QStringLiteral("题一"); },
                                  120'000));
        w->activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return w->isActiveWindow(); }));
        if (edited)
            w->DocTi->document().setText(QStringLiteral("改了一半的题一"));
        QWidget other;
        if (!inFront) {
            other.resize(300, 200);
            other.show();
            other.activateWindow();
            ASSERT_TRUE(test::waitFor([&] { return other.isActiveWindow(); }));
        }
        const quint64 generation = app.generation();
        test::ScriptedBoxesOver boxes;
        if (edited)
            boxes.answer(Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(test::waitFor(
            [&] {
                return app.generation() > generation && w->DocTi->hasDocument()
                    && shownQuestion() == QStringLiteral("题一");
            },
            120'000));
        ASSERT_EQ(boxes.shown().size(), edited ? 1 : 0);
        if (edited) {
            EXPECT_EQ(boxes.shown()[0].text, kEditorOfficeGone.arg(1));
            EXPECT_EQ(boxes.over[0], w.get());
        }
    }
    EXPECT_EQ(stored(path), QStringList({"题一", "题二"}));
}

// The office killed while a play the editor started runs, the teacher having written on its page: the
// player alone says so and plays on; back in the editor, its panes show the current question in the new
// office and the editing goes on.
TEST_F(EditorPanes, AnOfficeKilledDuringItsPlayIsToldOnceAndTheEditorComesBack)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), {"题一", "题二"});
    ASSERT_TRUE(w->OpenFile(path));
    w->SelectRow(2);
    showHooks().ShowPlayer = []() -> QWidget* { return FormQVTY::Load(); };
    showHooks().ReturnToEditor = [this] { w->ReturnFromPlayer(); };
    struct Restore {
        ~Restore()
        {
            showHooks().ShowPlayer = nullptr;
            showHooks().ReturnToEditor = nullptr;
            delete FormQVTY::instance();
        }
    } restore;
    w->mYL_Click();
    FormQVTY* bar = FormQVTY::instance();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->DocPlay(), nullptr);
    const auto playText = [&] {
        auto* play = qobject_cast<DocPlay*>(bar->DocPlay()->window());
        return play && play->pane().hasDocument() ? plain(play->pane().documentText()) : QString();
    };
    ASSERT_EQ(playText(), QStringLiteral("题一"));
    qobject_cast<DocPlay*>(bar->DocPlay()->window())
        ->pane()
        .document()
        .insertBefore(office::DocRange{0, 0}, QStringLiteral("板书"));
    ASSERT_TRUE(bar->DocPlay()->edited());
    office::OfficeApp& app = office::OfficeApp::instance();
    const quint64 generation = app.generation();

    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    ASSERT_TRUE(test::waitFor([&] { return !boxes.shown().isEmpty(); }, 120'000));
    EXPECT_EQ(boxes.shown()[0].text, kPlayOfficeGone);
    ASSERT_TRUE(test::waitFor([&] { return playText() == QStringLiteral("题一"); }, 120'000));
    EXPECT_GT(app.generation(), generation);

    bar->ShockwaveFlash1_FSCommand(QStringLiteral("end"), QString());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(w->currentRow(), 2);
    ASSERT_TRUE(w->DocTi->hasDocument());
    EXPECT_EQ(shownQuestion(), QStringLiteral("题二"));
    w->DocTi->document().setText(QStringLiteral("播放后改过的题二"));
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({"题一", "播放后改过的题二"}));
    EXPECT_EQ(boxes.shown().size(), 1);
}

// After a refused edit password the panes take no typing: nothing typed can be lost without a word. The
// program still shows each question in them, and a writable document opened next takes typing again and
// asks about it.
TEST_F(EditorPanes, AReadOnlyDocumentsPanesTakeNoTyping)
{
    const QString ro = makeDocument(file(QStringLiteral("ro.QVTY")), {"只读的一", "只读的二"}, QStringLiteral("e"));
    const QString rw = makeDocument(file(QStringLiteral("rw.QVTY")), {"可写的一", "可写的二"});
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        passwords = {false};
        ASSERT_TRUE(w->OpenFile(ro));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kEditPwdRefused);
    }
    ASSERT_TRUE(DocReadOnly);
    const std::pair<office::DocPane*, QString> panes[] = {{w->DocTi, QStringLiteral("只读的一")},
                                                          {w->DocDa, QString()}};
    for (const auto& [pane, shown] : panes) {
        EXPECT_TRUE(pane->isReadOnly());
        // Clicked and typed into as a teacher would; a read-only view need not take the keyboard focus from
        // the click (a writable one does).
        w->activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return w->isActiveWindow(); }));
        const QPoint middle = pane->mapToGlobal(pane->rect().center());
        test::xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click", "1"});
        test::waitFor([] { return false; }, 500);
        test::xdotool({"type", "--delay", "30", "Qq"});
        test::waitFor([] { return false; }, 1500);
        EXPECT_EQ(plain(pane->documentText()), shown);
        EXPECT_FALSE(w->CurrentChanged());
    }
    // Another row shows without a question (no box is scripted).
    w->SelectRow(2);
    EXPECT_EQ(shownQuestion(), QStringLiteral("只读的二"));
    EXPECT_EQ(stored(ro), QStringList({"只读的一", "只读的二"}));

    ASSERT_TRUE(w->OpenFile(rw));
    EXPECT_FALSE(w->DocTi->isReadOnly());
    ASSERT_TRUE(test::clickInto(*w->DocTi));
    test::xdotool({"type", "--delay", "30", "Q"});
    EXPECT_TRUE(test::waitFor([&] { return shownQuestion().contains(QLatin1Char('Q')); }))
        << shownQuestion().toStdString();
    {
        ui::ScriptedMessageBoxes boxes{Answer::No};
        w->SelectRow(2);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kSaveCurrentQuestion);
    }
    EXPECT_EQ(shownQuestion(), QStringLiteral("可写的二"));
}

// Ctrl+Z in the question pane reaches only the teacher's own keys: after the question opened with the
// document, a row clicked and a new question, the pane keeps what the program showed, and 保存题目 stores it.
TEST_F(EditorPanes, UndoInTheQuestionPaneStopsAtTheShownQuestion)
{
    const QString one = QStringLiteral("第1题 计算：1+1=?"), two = QStringLiteral("第2题 计算：2+2=?");
    const QString path = makeDocument(file(QStringLiteral("doc.QVTY")), {one, two});
    ASSERT_TRUE(w->OpenFile(path));
    const auto undoInTheQuestion = [&](const QString& shown) {
        ASSERT_EQ(shownQuestion(), shown);
        ASSERT_TRUE(test::clickInto(*w->DocTi));
        // Once, and then as often as the program's steps of a showing would take back.
        for (const int times : {1, 3}) {
            EXPECT_TRUE(test::undoThenTypeAndUndo([&] { return shownQuestion(); }, times));
            EXPECT_EQ(shownQuestion(), shown) << times;
        }
    };
    // A new question's empty page, shown over the first question.
    w->Command5_Click();
    undoInTheQuestion(QString());
    {
        ui::ScriptedMessageBoxes boxes{Answer::No}; // the typed key counts as a change
        w->SelectRow(1);
    }
    undoInTheQuestion(one);
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({one, two}));
    EXPECT_EQ(plain(w->MSFlexGrid1->textMatrix(1, 4)), one);

    w->SelectRow(2);
    undoInTheQuestion(two);
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({one, two}));
    EXPECT_EQ(plain(w->MSFlexGrid1->textMatrix(2, 4)), two);
}

// Ctrl+N and Ctrl+O typed in a pane are the teacher's typing there: they open neither the editor's new or
// open dialog nor the office's, and the document stays.
TEST_F(EditorPanes, NewAndOpenKeysInAPaneOpenNoDialog)
{
    const QString one = QStringLiteral("第1题 计算：1+1=?");
    ASSERT_TRUE(w->OpenFile(makeDocument(file(QStringLiteral("doc.QVTY")), {one})));
    ASSERT_TRUE(test::clickInto(*w->DocTi));
    test::xdotool({"key", "ctrl+n", "ctrl+o"});
    test::waitFor([] { return false; }, 1000); // the keys' handling runs from the event loop
    EXPECT_TRUE(noFiles.requests().isEmpty()) << noFiles.requests().size() << " file dialogs";
    EXPECT_EQ(shownQuestion(), one);
    EXPECT_EQ(DocPath, file(QStringLiteral("doc.QVTY")));
}

TEST_F(EditorPanes, StoringOnTheWayKeepsTheChosenRow)
{
    const QString path = file(QStringLiteral("新.QVTY"));
    {
        ScriptedFileChooser chooser{path};
        w->MfNew_Click();
    }
    // Row 2 is added and filled; choosing the placeholder row 1 stores row 2 as question 1 first.
    w->Command5_Click();
    w->DocTi->document().setText(QStringLiteral("第二行的题"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes};
        w->SelectRow(1);
    }
    EXPECT_EQ(stored(path), QStringList({"第二行的题"}));
    ui::FlexGrid& g = *w->MSFlexGrid1;
    ASSERT_EQ(g.rows(), 3);
    EXPECT_GT(w->rowId(1), 0);
    // The chosen row is the placeholder, now after the stored question.
    EXPECT_EQ(w->currentRow(), 2);
    EXPECT_EQ(w->rowId(2), 0);
    EXPECT_EQ(CurXH, 2);
    EXPECT_EQ(shownQuestion(), QString());
}

TEST_F(EditorPanes, DeletingRowsTwoToFourOfFive)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), {"题1", "题2", "题3", "题4", "题5"});
    ASSERT_TRUE(w->OpenFile(path));
    w->SelectRow(2);
    w->gridMouseUp(Qt::RightButton, 4);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    w->mtDelSel_Click();
    EXPECT_EQ(stored(path), QStringList({"题1", "题5"}));
    EXPECT_EQ(w->currentRow(), 2);
    EXPECT_EQ(CurXH, 2);
    EXPECT_EQ(shownQuestion(), QStringLiteral("题5"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("   第 2 题")));
}

TEST_F(EditorPanes, MediaFollowTheShownQuestionAfterAMove)
{
    const QString path = makeDocument(file(QStringLiteral("a.QVTY")), {"A", "B", "C"});
    const QString wav = file(QStringLiteral("a.b.wav"));
    const QString png = file(QStringLiteral("pic.PNG"));
    const QString exe = file(QStringLiteral("run.exe"));
    const QString bare = file(QStringLiteral("noext"));
    for (const QString& f : {wav, png, exe, bare}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QFileInfo(f).fileName().toUtf8());
    }
    QStringList chosen;
    w->chooseMediaFile = [&](QWidget*, const QString& filter) {
        EXPECT_EQ(filter, kMediaFilter);
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    };
    ASSERT_TRUE(w->OpenFile(path));
    w->SelectRow(3);
    w->Command6_Click();
    ASSERT_EQ(shownQuestion(), QStringLiteral("C"));
    chosen = {wav};
    w->mfTimuMedia_Click();
    EXPECT_TRUE(w->Mptm->isEnabled());
    EXPECT_FALSE(w->MpDA->isEnabled());
    EXPECT_TRUE(w->Label1->isVisible());
    // Replace, then the answer's slot; a refused type and a name without a type change nothing.
    chosen = {png};
    w->mfTimuMedia_Click();
    chosen = {wav};
    w->mfDaAnMedia_Click();
    EXPECT_TRUE(w->MpDA->isEnabled());
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        chosen = {exe, bare};
        w->mfDaAnMedia_Click();
        w->mfDaAnMedia_Click();
        EXPECT_EQ(boxes.shown().size(), 2);
    }
    qint64 cId = 0;
    {
        qvty::Document d;
        d.openReadOnly(path);
        cId = d.idOfXh(2);
        EXPECT_EQ(d.media(cId).questionType, QStringLiteral("png"));
        EXPECT_EQ(d.media(cId).answerType, QStringLiteral("wav"));
        EXPECT_EQ(d.blob(cId, qvty::Blob::QuestionMedia), QByteArray("pic.PNG"));
        EXPECT_EQ(d.blob(cId, qvty::Blob::AnswerMedia), QByteArray("a.b.wav"));
        EXPECT_EQ(d.media(d.idOfXh(3)).questionType, QString());
    }
    w->Msctmmt_Click();
    EXPECT_FALSE(w->Mptm->isEnabled());
    EXPECT_TRUE(w->Label1->isVisible());
    w->Mscdamt_Click();
    EXPECT_FALSE(w->Label1->isVisible());
    EXPECT_FALSE(w->mplay->menuAction()->isEnabled());

    // The order stays after reopening.
    ASSERT_TRUE(w->OpenFile(path));
    EXPECT_EQ(stored(path), QStringList({"A", "C", "B"}));
    w->SelectRow(2);
    EXPECT_EQ(shownQuestion(), QStringLiteral("C"));

    // A question of the list only is stored before its media.
    w->Command5_Click();
    w->DocTi->document().setText(QStringLiteral("D"));
    chosen = {wav};
    w->mfTimuMedia_Click();
    EXPECT_EQ(stored(path), QStringList({"A", "C", "B", "D"}));
    qvty::Document d;
    d.openReadOnly(path);
    EXPECT_EQ(d.media(d.idOfXh(4)).questionType, QStringLiteral("wav"));
}

TEST_F(EditorPanes, PasswordsReadOnlyMakeAndSaveAs)
{
    const QString first = makeDocument(file(QStringLiteral("first.QVTY")), {"第一份"});
    const QString locked = makeDocument(file(QStringLiteral("locked.QVTY")), {"锁着的"}, {}, QStringLiteral("o"));
    const QString ro = makeDocument(file(QStringLiteral("ro.QVTY")), {"只读的"}, QStringLiteral("e"));

    // "MAKE" with an existing path opens it.
    DocPath = first;
    w->StartWithMake();
    EXPECT_EQ(shownQuestion(), QStringLiteral("第一份"));

    // A refused open password leaves the document shown and usable.
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        passwords = {false};
        EXPECT_FALSE(w->OpenFile(locked));
        EXPECT_EQ(DocPath, first);
        EXPECT_EQ(shownQuestion(), QStringLiteral("第一份"));
        EXPECT_TRUE(w->Command15->isEnabled());
    }
    passwords = {true};
    ASSERT_TRUE(w->OpenFile(locked));
    EXPECT_EQ(shownQuestion(), QStringLiteral("锁着的"));

    // Read-only: shown, commands off, and the store refuses a write all the same.
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        passwords = {false};
        ASSERT_TRUE(w->OpenFile(ro));
    }
    EXPECT_EQ(shownQuestion(), QStringLiteral("只读的"));
    EXPECT_FALSE(w->Command15->isEnabled());
    EXPECT_FALSE(w->mfSave->isEnabled());
    EXPECT_TRUE(w->mfSaveAs->isEnabled());
    w->DocTi->document().setText(QStringLiteral("改"));
    EXPECT_FALSE(w->Command15_Click());
    qvty::QuestionFields f;
    f.tmwb = QStringLiteral("x");
    EXPECT_THROW(DocCn->updateQuestion(w->rowId(1), f), Error);
    EXPECT_EQ(stored(ro), QStringList({"只读的"}));

    // Save-as: the editor goes on with the copy.
    ASSERT_TRUE(w->OpenFile(first));
    const QString copy = file(QStringLiteral("copy.QVTY"));
    {
        ScriptedFileChooser chooser{copy};
        w->mfSaveAs_Click();
    }
    EXPECT_EQ(DocPath, copy);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("quorshow - ") + copy);
    w->DocTi->document().setText(QStringLiteral("副本里改的"));
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(copy), QStringList({"副本里改的"}));
    EXPECT_EQ(stored(first), QStringList({"第一份"}));
    EXPECT_EQ(w->mZJDK[0]->data().toString(), copy);
}

} // namespace

namespace {

TEST_F(EditorPanes, AWrongThenRightPasswordInThePrompt)
{
    const QString locked = makeDocument(file(QStringLiteral("locked.QVTY")), {"锁着的题"}, {}, QStringLiteral("开门"));
    AskPassword = nullptr; // the real prompt
    QStringList typed = {QStringLiteral("错的"), QStringLiteral("开门")};
    int tries = 0;
    QTimer driver;
    driver.setInterval(100);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<FormPWD*>(QApplication::activeModalWidget());
        if (!prompt || typed.isEmpty())
            return;
        prompt->Text1->clear();
        test::typeText(prompt->Text1, typed.takeFirst());
        ++tries;
        prompt->Command1_Click();
    });
    driver.start();
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_TRUE(w->OpenFile(locked));
    driver.stop();
    EXPECT_EQ(tries, 2);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kPwdWrong);
    EXPECT_EQ(shownQuestion(), QStringLiteral("锁着的题"));
    EXPECT_FALSE(DocReadOnly);
}

} // namespace

namespace {

using test::paneView;
using test::viewFillsPane;

// Started as the program starts it: the panes fill their places at once (a resize the office had to
// take while the window was not on screen yet could be lost, leaving the splash or a dialog's remnant
// where the page should be), and still after a new document's first row is typed.
void startAndTypeRowOne(std::unique_ptr<Form1ZhiZuoShiJuan>& w, const QString& path)
{
    w.reset();
    w = std::make_unique<Form1ZhiZuoShiJuan>();
    w->popupMenu = [](QMenu*) {};
    w->endProgram = [] {};
    w->Start();
    for (office::DocPane* pane : {w->DocTi, w->DocDa})
        EXPECT_TRUE(viewFillsPane(pane)) << paneView(pane);
    ASSERT_TRUE(test::waitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    {
        ScriptedFileChooser chooser{path};
        w->MfNew_Click();
    }
    w->SelectRow(1);
    w->DocTi->document().setText(QStringLiteral("看得见的题"));
    for (office::DocPane* pane : {w->DocTi, w->DocDa})
        EXPECT_TRUE(viewFillsPane(pane)) << paneView(pane);
}

TEST_F(EditorPanes, PanesFillTheirPlacesFromTheStart)
{
    startAndTypeRowOne(w, file(QStringLiteral("新.QVTY")));
}

class EditorPanesUnderWindowManager : public test::UnderWindowManager<EditorPanes> {};

TEST_F(EditorPanesUnderWindowManager, PanesFillTheirPlacesFromTheStart)
{
    startAndTypeRowOne(w, file(QStringLiteral("新.QVTY")));
}

} // namespace

namespace {

// A start program that, while the office starts, gives the editor (its X window named in the file
// "editor" beside it) the focus and presses keys as the teacher would, then starts the office.
QString officeThatPressesFirst(const QTemporaryDir& dir, const QString& keys)
{
    const QString script = dir.filePath(QStringLiteral("office"));
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\n"
                           "id=$(cat '%1')\n"
                           "for i in $(seq 200); do\n"
                           "  xwininfo -id \"$id\" | grep -q IsViewable && break; sleep 0.05\n"
                           "done\n"
                           "xdotool windowfocus --sync \"$id\" key %2\n"
                           "exec '%3' \"$@\"\n")
                .arg(dir.filePath(QStringLiteral("editor")), keys, office::OfficeApp::officeProgram())
                .toUtf8());
    f.close();
    EXPECT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    return script;
}

// Ctrl+N pressed while the office still starts: the new document comes once the editor is ready, with
// its panes, its list's header and its first row, and what is typed is stored.
void newDocumentAskedDuringTheStart(std::unique_ptr<Form1ZhiZuoShiJuan>& w, const QString& path)
{
    ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
    QTemporaryDir scripts;
    office::OfficeApp& app = office::OfficeApp::instance();
    // The windows of the editor before are gone from the X server before the keys come.
    w.reset();
    QGuiApplication::sync();
    app.quit();
    app.setStartProgram(officeThatPressesFirst(scripts, QStringLiteral("ctrl+n")));
    struct Restore {
        ~Restore() { office::OfficeApp::instance().setStartProgram(QString()); }
    } restore;
    ScriptedFileChooser chooser{path};
    ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    w = std::make_unique<Form1ZhiZuoShiJuan>();
    w->popupMenu = [](QMenu*) {};
    w->endProgram = [] {};
    QFile editor(scripts.filePath(QStringLiteral("editor")));
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    editor.write(QByteArray::number(w->winId()));
    editor.close();
    w->Start();
    const bool made = test::waitFor([&] { return DocPath == path; }, 20'000);
    for (const auto& box : boxes.shown())
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_TRUE(made);
    ASSERT_NE(w->DocTi, nullptr);
    ASSERT_NE(w->DocDa, nullptr);
    EXPECT_TRUE(w->DocTi->hasDocument());
    EXPECT_TRUE(w->DocDa->hasDocument());
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(w->MSFlexGrid1->textMatrix(0, 4), QStringLiteral("题目文本"));
    EXPECT_EQ(w->currentRow(), 1);
    w->DocTi->document().setText(QStringLiteral("启动时新建的题"));
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({"启动时新建的题"}));
}

TEST_F(EditorPanes, ANewDocumentAskedForWhileTheOfficeStarts)
{
    newDocumentAskedDuringTheStart(w, file(QStringLiteral("新.QVTY")));
}

TEST_F(EditorPanesUnderWindowManager, ANewDocumentAskedForWhileTheOfficeStarts)
{
    newDocumentAskedDuringTheStart(w, file(QStringLiteral("新.QVTY")));
}

// No office at the start: the panes are left out with the reason, and come with the next document.
TEST_F(EditorPanes, PanesLeftOutAtTheStartComeWithTheNextDocument)
{
    QTemporaryDir scripts;
    const QString failing = scripts.filePath(QStringLiteral("office"));
    QFile f(failing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 1\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    office::OfficeApp& app = office::OfficeApp::instance();
    w.reset();
    app.quit();
    app.setStartProgram(failing);
    struct Restore {
        ~Restore() { office::OfficeApp::instance().setStartProgram(QString()); }
    } restore;
    w = std::make_unique<Form1ZhiZuoShiJuan>();
    w->popupMenu = [](QMenu*) {};
    w->endProgram = [] {};
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w->Start();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("启动办公软件失败")))
            << boxes.shown()[0].text.toStdString();
    }
    EXPECT_EQ(w->DocTi, nullptr);
    EXPECT_EQ(w->DocDa, nullptr);

    app.setStartProgram(QString());
    const QString path = file(QStringLiteral("新.QVTY"));
    {
        ScriptedFileChooser chooser{path};
        w->MfNew_Click();
    }
    ASSERT_EQ(DocPath, path);
    ASSERT_NE(w->DocTi, nullptr);
    ASSERT_NE(w->DocDa, nullptr);
    w->DocTi->document().setText(QStringLiteral("后来的题"));
    ASSERT_TRUE(w->Command15_Click());
    EXPECT_EQ(stored(path), QStringList({"后来的题"}));
}

// Started on a document whose first question has a line wider than the pane was while it was being made:
// the question pane opens at the start of its lines, not scrolled to their end.
void startOnALongLine(std::unique_ptr<Form1ZhiZuoShiJuan>& w, const QString& path)
{
    const QString line =
        QStringLiteral("计算：(-3)² + 1 × 4 - 12 ÷ (-2) 的值是多少？请写出计算过程，并说明每一步的依据。");
    makeDocument(path, {line + QStringLiteral("\r") + line});
    w.reset();
    w = std::make_unique<Form1ZhiZuoShiJuan>();
    w->popupMenu = [](QMenu*) {};
    w->endProgram = [] {};
    DocPath = path;
    w->Start();
    ASSERT_EQ(shownQuestionOf(w), plain(line + line));
    // The office's border left of the page, then the office's own left margin (the smallest here).
    const int textLeft = 284 + 1134;
    EXPECT_TRUE(test::waitFor([&] { return w->DocTi->visibleArea().left() <= textLeft; }, 3000))
        << w->DocTi->visibleArea().left() << " twips left of the pane, text from " << textLeft;
}

TEST_F(EditorPanes, TheQuestionOpensAtTheStartOfItsLines)
{
    startOnALongLine(w, file(QStringLiteral("长.QVTY")));
}

TEST_F(EditorPanesUnderWindowManager, TheQuestionOpensAtTheStartOfItsLines)
{
    startOnALongLine(w, file(QStringLiteral("长.QVTY")));
}

} // namespace

// The office bridge on a real X server: the one office, documents shown in windows of ours, their bars.
#include "core/bank/MDLWord.h"
#include "core/windows/BankBoxes.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/OfficeTestEnv.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

const char* const kAllBars[] = {"private:resource/menubar/menubar", "private:resource/toolbar/standardbar",
                                "private:resource/toolbar/textobjectbar", "private:resource/statusbar/statusbar",
                                "rulers"};

void expectAllBars(const QStringList& shown)
{
    for (const char* bar : kAllBars)
        EXPECT_TRUE(shown.contains(bar)) << bar;
}

class WordBridgeX11 : public ::testing::Test {
protected:
    void showWindow()
    {
        window.resize(800, 600);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
        QApplication::processEvents();
    }

    QWidget window;
};

TEST_F(WordBridgeX11, StartWordKeepsAnAnsweringOfficeAndReplacesADeadOne)
{
    OfficeApp& app = OfficeApp::instance();
    StartWord();
    ASSERT_TRUE(app.answers());
    const quint64 gen = app.generation();
    const qint64 pid = app.processId();

    // An office that answers is kept, and so are its documents.
    WordDoc doc = WordDoc::createHidden();
    StartWord();
    EXPECT_EQ(app.generation(), gen);
    EXPECT_EQ(app.processId(), pid);
    EXPECT_FALSE(IsWordClosed(doc));

    test::killTestOffice();
    EXPECT_TRUE(IsWordClosed(doc));
    StartWord();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), gen);
    EXPECT_NE(app.processId(), pid);
    // The old office's documents are gone with it.
    EXPECT_TRUE(IsWordClosed(doc));
}

TEST_F(WordBridgeX11, IsWordClosedAsksTheDocument)
{
    EXPECT_TRUE(IsWordClosed(WordDoc()));
    WordDoc open = WordDoc::createHidden();
    WordDoc copy = open;
    EXPECT_FALSE(IsWordClosed(open));
    copy.close();
    EXPECT_TRUE(IsWordClosed(open));

    // A document closed with the window that showed it, not through the handle.
    WordDoc shown = WordDoc::createHidden();
    DocPane pane;
    pane.setDocument(shown);
    EXPECT_FALSE(IsWordClosed(shown));
    pane.close();
    EXPECT_TRUE(IsWordClosed(shown));

    // A document of the user's visible window keeps that window when a pane shows it too.
    WordDoc visible = WordDoc::createVisible();
    pane.setDocument(visible);
    pane.close();
    EXPECT_FALSE(IsWordClosed(visible));
    EXPECT_TRUE(visible.isVisible());
    visible.close();
}

TEST_F(WordBridgeX11, MakeDocInPicEmbedsTheDocumentOverlappingTheBox)
{
    ASSERT_TRUE(test::programInstalled("xwininfo"));
    // A box of 6000 by 3000 twips.
    auto* pic = new QWidget(&window);
    pic->setGeometry(20, 30, 400, 200);
    showWindow();
    WordDoc doc = WordDoc::createHidden();
    doc.setText(QStringLiteral("嵌入的\r文档"));
    SetWordBars(doc, false);

    DocPane* hwnd = nullptr;
    MakeDocInPic(doc, hwnd, pic);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(hwnd->parentWidget(), pic);
    EXPECT_EQ(hwnd->geometry(), QRect(-3, -3, 406, 206));
    EXPECT_TRUE(hwnd->isVisible());
    EXPECT_FALSE(hwnd->pageBoundaries());
    // The office window fills the pane on the X server: 3 pixels beyond every edge of the box.
    EXPECT_TRUE(test::waitFor([&] {
        const QList<QRect> windows = test::xDescendants(pic->winId());
        return windows.contains(QRect(-3, -3, 406, 206)) && windows.contains(QRect(0, 0, 406, 206));
    }));
    // The pane shows the caller's document: changes either way are one document.
    EXPECT_EQ(hwnd->documentText(), QStringLiteral("嵌入的\n文档"));
    doc.setParagraphText(2, QStringLiteral("改过"));
    EXPECT_EQ(hwnd->documentText(), QStringLiteral("嵌入的\n改过"));
    EXPECT_EQ(hwnd->document().text(), QStringLiteral("嵌入的\r改过\r"));
    EXPECT_FALSE(IsWordClosed(hwnd->document()));

    // Bars off and on, through the pane or through its document.
    SetWordBars(hwnd, false);
    EXPECT_EQ(hwnd->visibleBars(), QStringList());
    SetWordBars(doc, true);
    expectAllBars(hwnd->visibleBars());
    SetWordBars(hwnd, false);
    EXPECT_EQ(doc.visibleBars(), QStringList());

    // A second document for the same box takes the same pane, sized anew.
    pic->resize(300, 100);
    WordDoc next = WordDoc::createHidden();
    DocPane* again = nullptr;
    MakeDocInPic(next, again, pic);
    EXPECT_EQ(again, hwnd);
    EXPECT_EQ(again->geometry(), QRect(-3, -3, 306, 106));
    EXPECT_EQ(again->documentText(), QString());
    EXPECT_EQ(again->visibleBars(), QStringList());
    EXPECT_TRUE(IsWordClosed(doc)); // discarded with the pane's previous view
}

TEST_F(WordBridgeX11, MakeDocInPicWithoutADocumentEmbedsNothing)
{
    auto* pic = new QWidget(&window);
    pic->setGeometry(0, 0, 200, 100);
    showWindow();
    WordDoc closed = WordDoc::createHidden();
    closed.close();
    DocPane* hwnd = reinterpret_cast<DocPane*>(1);
    // The failure goes to the error box; 否 goes on without a pane.
    ui::ScriptedMessageBoxes boxes({ui::Answer::No});
    MakeDocInPicInBox(closed, hwnd, pic);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(pic->findChild<DocPane*>(), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains("MakeDocInPic")) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(WordBridgeX11, SetWordBarsInAVisibleFrame)
{
    WordDoc doc = WordDoc::createVisible();
    SetWordBars(doc, false);
    EXPECT_EQ(doc.visibleBars(), QStringList());
    SetWordBars(doc, true);
    expectAllBars(doc.visibleBars());
    // Its text is read while it is on screen.
    doc.setText(QStringLiteral("可见"));
    EXPECT_EQ(doc.text(), QStringLiteral("可见\r"));
    doc.close();
    // A closed document and no pane pass silently.
    SetWordBars(doc, false);
    SetWordBars(static_cast<DocPane*>(nullptr), false);
}

} // namespace

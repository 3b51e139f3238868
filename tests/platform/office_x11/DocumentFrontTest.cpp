// A document the teacher must see comes to the front when it is shown, above the program's window that was
// active (a maximised one, as 试卷中心 often is), under a window manager that keeps windows of other programs
// from taking the front by themselves. The office of DocPaneTest.cpp serves these too.
#include "platform/office/WordDoc.h"
#include "support/X11Windows.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt's names.
#include "support/X11Stacking.h"

using namespace quor;
using namespace quor::office;
using test::clientStack;
using test::officeWindow;
using test::waitFor;

namespace {

class DocumentFront : public test::UnderWindowManager<::testing::Test> {};
class DocumentFrontAlone : public ::testing::Test {}; // no window manager

// A document file of one paragraph at path; its window's title holds the file's name.
void makeDocument(const QString& path)
{
    WordDoc made = WordDoc::createHidden();
    made.setText(QStringLiteral("正文"));
    made.saveAsWord97(path);
    made.close();
}

// The office raises its window only while it believes another window has the focus: a document it still
// believes focused (it has not yet read the focus going to a box over the program's window, say) stays where
// it is. One that kept the focus while the program's window came above it stands for that.
void aFocusedDocumentUnderTheWindowComesAbove()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuorFocusedDoc.doc"));
    makeDocument(path);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QuorFocusedOwner"));
    window.setGeometry(0, 0, 1600, 1000);
    window.show();
    window.activateWindow(); // without a window manager nothing else gives it the focus
    ASSERT_TRUE(waitFor([&] { return window.isActiveWindow(); }));

    WordDoc doc = WordDoc::open(path);
    doc.show();
    doc.toFront();
    WId office = 0;
    ASSERT_TRUE(waitFor([&] { return (office = officeWindow(QStringLiteral("QuorFocusedDoc"))) != 0; }));
    ASSERT_TRUE(waitFor([&] { return test::stackedAbove(office, window.winId()) && test::xFocusWithin(office); }))
        << "the document never came to the front";
    // Raised only, the window takes no focus: the office keeps it and knows it has it.
    window.raise();
    ASSERT_TRUE(waitFor([&] { return test::stackedAbove(window.winId(), office); }));
    ASSERT_TRUE(test::xFocusWithin(office));
    doc.toFront();
    EXPECT_TRUE(waitFor([&] { return test::stackedAbove(office, window.winId()); }, 5000))
        << "the document keeping the focus stays behind the window";
    doc.close();
}

TEST_F(DocumentFront, AFocusedDocumentUnderTheWindowComesAbove)
{
    aFocusedDocumentUnderTheWindowComesAbove();
}

TEST_F(DocumentFrontAlone, AFocusedDocumentUnderTheWindowComesAbove)
{
    aFocusedDocumentUnderTheWindowComesAbove();
}

TEST_F(DocumentFront, AShownDocumentComesAboveTheActiveWindow)
{
    ASSERT_TRUE(test::programInstalled(QStringLiteral("xprop")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuorFrontDoc.doc"));
    makeDocument(path);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QuorFrontOwner"));
    window.showMaximized();
    ASSERT_TRUE(waitFor([&] { return window.isActiveWindow() && clientStack().contains(window.winId()); }));

    WordDoc doc = WordDoc::open(path);
    doc.show();
    WId office = 0;
    ASSERT_TRUE(waitFor([&] { return (office = officeWindow(QStringLiteral("QuorFrontDoc"))) != 0; }));
    // The office's window may be a frame's child: its client window is the one the stack lists.
    const auto above = [&] {
        const QList<WId> stack = clientStack();
        const qsizetype own = stack.indexOf(window.winId());
        for (qsizetype i = own + 1; i < stack.size(); ++i)
            if (officeWindow(QStringLiteral("QuorFrontDoc")) == stack[i])
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(above, 5000)) << "the document stays behind the window";
    // The program's window activated again (as after a message box over it) covers the document; shown
    // again, the document comes back to the front.
    window.raise();
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return !above(); }, 5000)) << "the window did not come above the document";
    doc.show();
    EXPECT_TRUE(waitFor(above, 5000)) << "the document shown again stays behind the window";
    doc.close();
}

} // namespace

// A document the teacher must see comes to the front when it is shown, above the program's window that was
// active (a maximised one, as 试卷中心 often is), under a window manager that keeps windows of other programs
// from taking the front by themselves. The office of DocPaneTest.cpp serves these too.
#include "platform/office/WordDoc.h"
#include "support/X11Windows.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;
using test::clientStack;
using test::officeWindow;
using test::waitFor;

namespace {

class DocumentFront : public test::UnderWindowManager<::testing::Test> {};

TEST_F(DocumentFront, AShownDocumentComesAboveTheActiveWindow)
{
    ASSERT_TRUE(test::programInstalled(QStringLiteral("xprop")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuorFrontDoc.doc"));
    {
        WordDoc made = WordDoc::createHidden();
        made.setText(QStringLiteral("正文"));
        made.saveAsWord97(path);
        made.close();
    }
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

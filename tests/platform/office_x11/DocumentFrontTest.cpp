// A document the teacher must see comes to the front when it is shown, above the program's window that was
// active (a maximised one, as 试卷中心 often is), under a window manager that keeps windows of other programs
// from taking the front by themselves. The office of DocPaneTest.cpp serves these too.
#include "platform/office/WordDoc.h"
#include "support/X11Windows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::office;
using test::waitFor;

namespace {

// The client windows on the screen, bottom first, as the window manager stacks them.
QList<WId> clientStack()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    p.waitForFinished(10000);
    QList<WId> stack;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& m : id.globalMatch(QString::fromLatin1(p.readAllStandardOutput())))
        stack << m.captured().toULongLong(nullptr, 16);
    return stack;
}

// The office's window whose title names the file; 0 while there is none on screen.
WId officeWindow(const QString& name)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", name});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed().toULongLong();
}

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

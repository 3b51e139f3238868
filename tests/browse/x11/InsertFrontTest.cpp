// "插入Word" under a window manager: the teacher's new document comes above the main window and stays there,
// whatever the main window brings to the front after it (the preview, the notice that the question went in).
#include "browse/FormTiShi.h"
#include "browse/Formmain.h"

#include "PreviewPane.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QAction>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class InsertFront : public test::UnderWindowManager<::testing::Test> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xprop")));
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        test::storeDoc(id, QStringLiteral("ti"), QStringLiteral("甲题的题干"));
        ProgramBank().DBCn.close();
        UserDocUnsaved = false;
        w.resize(1000, 700);
        w.show();
        w.Form_Load(bank.path());
        test::waitForPreviewPane(w);
        ASSERT_TRUE(test::waitFor([&] { return w.isActiveWindow() && test::clientStack().contains(w.winId()); }));
    }
    void TearDown() override
    {
        delete FormTiShi::current();
        w.DocInsert.close();
    }

    test::FixtureStoreBank bank;
    Formmain w{ProgramBank(), ProgramPaper(), true};
};

TEST_F(InsertFront, TheNewDocumentStaysAboveTheMainWindow)
{
    ui::ScriptedMessageBoxes boxes;
    w.SelGridRow = 1;
    w.mtChaRuWord->trigger();
    ASSERT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
    ASSERT_FALSE(FormTiShi::current() == nullptr) << "no notice";
    const QString title = w.DocInsert.windowTitle();
    WId office = 0;
    ASSERT_TRUE(test::waitFor([&] { return (office = test::officeWindow(title, true)) != 0; })) << title.toStdString();
    const auto above = [&] {
        const QList<WId> stack = test::clientStack();
        const qsizetype own = stack.indexOf(w.winId());
        return own >= 0 && stack.indexOf(office) > own;
    };
    EXPECT_TRUE(test::waitFor(above, 5000)) << "the document opened behind the main window";
    // The window manager acts on the requests in their order: the last one decides, and stays.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 2000 && above())
        QApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_TRUE(above()) << "the main window came back above the document after " << held.elapsed() << " ms";
}

} // namespace

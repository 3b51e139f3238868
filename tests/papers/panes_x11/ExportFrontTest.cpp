// "导出到Word" under a window manager: the new document comes above the export window and the main window
// behind it, after the closing box gave the front back to the export window. The office of PanesTest.cpp
// serves these too.
#include "papers/WordExport.h"

#include "core/bank/TimuColumns.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/StoreDoc.h"
#include "support/X11Windows.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt's names.
#include "support/X11Stacking.h"

using namespace quor;
using namespace quor::papers;

namespace {

// Answers each box as the teacher does; closing it hands the front back to the window it stood over.
class BoxOverWindow : public ui::MessageBoxes {
public:
    explicit BoxOverWindow(QWidget& over) : m_over(over), m_previous(install(this)) {}
    ~BoxOverWindow() override { install(m_previous); }
    BoxOverWindow(const BoxOverWindow&) = delete;
    BoxOverWindow& operator=(const BoxOverWindow&) = delete;

    ui::Answer show(const ui::MessageBox& box) override
    {
        texts << box.text;
        // A box of its own over the window, closed as the teacher closes it: the window manager hands the
        // front back to the window under it. On a loaded computer the office may take the focus for a new
        // document by itself meanwhile (it answers the window manager's offers of the focus late); the
        // window, raised with its box, still stands above the documents.
        QDialog dialog(&m_over);
        dialog.setWindowTitle(QStringLiteral("QuorExportBox"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.resize(200, 100);
        dialog.show();
        EXPECT_TRUE(test::waitFor([&] { return dialog.isActiveWindow(); })) << "the box never came";
        dialog.hide();
        EXPECT_TRUE(test::waitFor([&] { return m_over.isActiveWindow() || test::focusInOtherProgram(); }))
            << "the front stays off the window";
        return ui::Answer::Ok;
    }

    QStringList texts;

private:
    QWidget& m_over;
    MessageBoxes* m_previous;
};

class ExportFront : public test::UnderWindowManager<::testing::Test> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xprop")));
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        id = bank.addRow(QStringLiteral("timu"));
        test::storeDoc(id, QStringLiteral("ti"), QStringLiteral("导出的题干"));
        test::storeDoc(id, QStringLiteral("da"), QStringLiteral("导出的答案"));
    }
    void TearDown() override
    {
        out.questions.close();
        out.answers.close();
    }

    test::FreshBank bank;
    qint64 id = 0;
    WordExportResult out;
};

TEST_F(ExportFront, TheNewDocumentsComeAboveTheExportWindow)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("QuorExportMain"));
    main.showMaximized();
    QWidget exportWindow;
    exportWindow.setWindowTitle(QStringLiteral("QuorExportWindow"));
    exportWindow.resize(600, 400);
    exportWindow.show();
    ASSERT_TRUE(test::waitFor([&] {
        const QList<WId> stack = test::clientStack();
        return exportWindow.isActiveWindow() && stack.indexOf(exportWindow.winId()) > stack.indexOf(main.winId())
            && stack.contains(main.winId());
    }));
    BoxOverWindow boxes(exportWindow);
    QStringList row(TimuColumnCount);
    row[0] = QString::number(id);
    for (const int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        ExportChoices choices;
        choices.layout = layout;
        out = ExportCommand(bank.bank, choices, {row}, {});
        ASSERT_EQ(boxes.texts, QStringList{kExportDone});
        boxes.texts.clear();
        ASSERT_FALSE(out.questions.isNull());
        ASSERT_EQ(out.answers.isNull(), layout == 1);
        const WId questions = test::officeWindow(out.questions.windowTitle(), true);
        ASSERT_NE(questions, 0u) << out.questions.windowTitle().toStdString();
        // The questions on top, the answers (their own document) above the export window too.
        const auto above = [&](WId doc) {
            const QList<WId> stack = test::clientStack();
            return stack.indexOf(doc) > stack.indexOf(exportWindow.winId()) && stack.contains(exportWindow.winId());
        };
        EXPECT_TRUE(test::waitFor([&] { return above(questions); }, 5000))
            << "the exported questions stay behind the export window";
        if (layout == 2) {
            const WId answers = test::officeWindow(out.answers.windowTitle(), true);
            ASSERT_NE(answers, 0u);
            EXPECT_TRUE(test::waitFor([&] { return above(answers); }, 5000))
                << "the exported answers stay behind the export window";
        }
        out.questions.close();
        out.answers.close();
        out = {};
        exportWindow.raise();
        exportWindow.activateWindow();
        ASSERT_TRUE(test::waitFor([&] { return exportWindow.isActiveWindow(); }));
    }
}

} // namespace

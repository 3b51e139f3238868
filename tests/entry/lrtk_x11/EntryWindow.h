#pragma once
// The question entry window on a real X server, its rows handed over from the paper import window.
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/windows/FileChooser.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTK.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace quor::entry::testing {

using test::ProgramBank;
using test::waitFor;
using ui::Answer;

// Five questions, each with its answer behind it.
inline const QByteArray kFive = "<p>1．甲题正文</p><p>答案：A</p>"
                                "<p>2．乙题正文</p><p>答案：B</p>"
                                "<p>3. 丙题正文</p><p>答案：C</p>"
                                "<p>4、丁题正文</p><p>答案：D</p>"
                                "<p>5．戊题正文</p><p>答案：A</p>";

inline const QString kStar = QStringLiteral("★");

inline void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class EntryWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The window takes its headers from the bank open when it is first made.
        bank = new test::FixtureStoreBank;
        InitProgramPaths();
        ASSERT_TRUE(bank->open());
        ProgramBank().FieldNames = ProgramBank().DBCn.columns("timu"); // as the main window does when it loads a bank
        ProgramBank().DBCn.execute("delete from 知识点");
        for (const char* k : {"电路", "力学"})
            ProgramBank().DBCn.execute("insert into 知识点 values (?)", {QString::fromUtf8(k)});
    }
    static void TearDownTestSuite()
    {
        test::closeBank();
        delete bank;
        bank = nullptr;
    }

    void SetUp() override
    {
        importWindow = new FormDRSJ(ProgramBank());
        importWindow->show();
        ASSERT_TRUE(waitFor([&] { return importWindow->pane().hasDocument(); }));
    }
    void TearDown() override
    {
        // Leave the entry window empty and hidden for the next test.
        if (FormLRTK* w = FormLRTK::existing()) {
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            w->close();
        }
        delete importWindow;
        TiMuFX().clear();
    }

    // A paper analysed in the import window and handed over with "录入题目".
    FormLRTK& handOver(const QByteArray& body)
    {
        const QString html = dir.filePath("p.html");
        QFile f(html);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
        f.close();
        office::WordDoc d = office::WordDoc::open(html);
        const QString path = dir.filePath("p.doc");
        d.saveAsWord97(path);
        d.close();
        ScriptedFileChooser chooser{path};
        {
            // A box here fails the test with its text instead of waiting for a click.
            ui::ScriptedMessageBoxes noBox;
            try {
                importWindow->mOpen_Click();
                importWindow->mKsLr_Click();
            } catch (const ui::UnexpectedMessageBox& e) {
                ADD_FAILURE() << e.box.text.toStdString();
            }
        }
        FormLRTK& w = FormLRTK::instance(ProgramBank());
        EXPECT_TRUE(waitFor([&] { return w.isVisible(); }));
        return w;
    }

    static QString paneText(const office::DocPane* pane) { return pane->document().text().remove(QLatin1Char('\r')); }

    QPoint cellPoint(FormLRTK& w, int row, int col, QWidget** target)
    {
        ui::FlexGrid& g = *w.MSFlexGrid1;
        *target = g.view()->viewport();
        return g.view()->visualRect(g.view()->model()->index(row - g.fixedRows(), col)).center();
    }

    void clickCell(FormLRTK& w, int row, int col)
    {
        QWidget* vp = nullptr;
        const QPoint p = cellPoint(w, row, col, &vp);
        QTest::mousePress(vp, Qt::LeftButton, {}, p);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }

    // A press on (from, col), dragged to (to, col), released there.
    void dragCells(FormLRTK& w, int from, int to, int col)
    {
        QWidget* vp = nullptr;
        const QPoint a = cellPoint(w, from, col, &vp);
        const QPoint b = cellPoint(w, to, col, &vp);
        sendMouse(vp, QEvent::MouseButtonPress, a);
        sendMouse(vp, QEvent::MouseMove, b);
        sendMouse(vp, QEvent::MouseButtonRelease, b);
        QApplication::processEvents();
    }

    static qint64 questionCount() { return ProgramBank().DBCn.scalar("select count(*) from timu").toLongLong(); }

    inline static test::FixtureStoreBank* bank = nullptr;
    QTemporaryDir dir;
    FormDRSJ* importWindow = nullptr;
};

} // namespace quor::entry::testing

// quorshow's paper import window on a real X server: its loading and placing, opening and analysing a
// paper, the answer-cell box, and "加入试卷" into the editor's document through the editor's hooks.
#include "core/windows/FileChooser.h"
#include "entry/import/FormTS.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Paths.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/EditorImport.h"
#include "projection/FormDRSJ.h"
#include "projection/store/Document.h"
#include "support/GridClicks.h"
#include "support/OfficeTestEnv.h"
#include "support/X11Windows.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;
using quor::test::waitFor;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// Mode 1: question 3 has no answer.
const QByteArray kMode1 = "<p>1．甲题</p><p>2．乙题</p><p>3．丙题</p><p>参考答案</p><p>1．A</p><p>2．B</p>";
const QByteArray kMode2 = "<p>1．甲题</p><p>答案：A</p><p>2．乙题</p><p>答案：B</p>";

class ImportPaperWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString file = dir.filePath(QStringLiteral("a.QVTY"));
        ASSERT_TRUE(qvty::createDocument(file, qvty::SettingsRecord(), os::appDir() + qvty::kTemplateFile));
        doc.openReadOnly(file);
        doc.reopenWritable();
        host.askSaveCurrent = [this] {
            ++asked;
            return saveAnswer;
        };
        host.document = [this] { return &doc; };
        host.afterImport = [this](qint64 id) { imported << id; };
        editor.resize(400, 300);
        editor.show();
    }
    void TearDown() override
    {
        delete FormDRSJ::current();
        entry::FormTS::instance().close();
    }

    QString paper(const QString& name, const QByteArray& body)
    {
        const QString html = dir.filePath(name + ".html");
        QFile f(html);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
        f.close();
        office::WordDoc d = office::WordDoc::open(html);
        const QString path = dir.filePath(name + ".doc");
        d.saveAsWord97(path);
        d.close();
        return path;
    }

    FormDRSJ* show()
    {
        ShowImportPaper(&editor, host);
        FormDRSJ* w = FormDRSJ::current();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(waitFor([&] { return w->isVisible() && w->pane().hasDocument(); }));
        }
        return w;
    }

    void open(FormDRSJ* w, const QString& path)
    {
        ScriptedFileChooser chooser{path};
        w->mOpen_Click();
        EXPECT_EQ(chooser.unexpected(), 0);
    }

    QStringList listed()
    {
        QStringList out;
        for (const qvty::ListRow& r : doc.list())
            out << QStringLiteral("%1:%2:%3:%4:%5").arg(r.xh).arg(r.z, r.j, r.zsd, r.tmwb.section(QLatin1Char('\r'), 0, 0));
        return out;
    }

    QTemporaryDir dir;
    qvty::Document doc;
    ImportHost host;
    QWidget editor;
    bool saveAnswer = true;
    int asked = 0;
    QList<qint64> imported;
};

} // namespace

TEST_F(ImportPaperWindowTest, LoadsAtTheRightEdgeAboveItsDocumentAndIsReused)
{
    saveAnswer = false; // 取消 in the save question: nothing opens
    ShowImportPaper(&editor, host);
    EXPECT_EQ(FormDRSJ::current(), nullptr);
    EXPECT_EQ(asked, 1);

    saveAnswer = true;
    FormDRSJ* w = show();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(waitFor([&] { return editor.isMinimized(); }));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->docWindow().isVisible());
    EXPECT_EQ(w->docWindow().windowTitle(), QStringLiteral("导入试卷"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w->frameGeometry().right(), screen.right());
    EXPECT_LE(std::abs(w->frameGeometry().center().y() - screen.center().y()), 1);

    QStringList menus;
    for (QAction* a : w->menuBar->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"打开文档", "分析文档", "加入试卷", "答案转换成单行", "分析结束信息"}));
    const QStringList headers{"序号", "开始题号", "结束题号", "题数", "题目", "答案"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(w->MSFlexGrid1->textMatrix(0, c), headers[c]);

    // The command again while the window is open shows the same window.
    ShowImportPaper(&editor, host);
    EXPECT_EQ(FormDRSJ::current(), w);
}

TEST_F(ImportPaperWindowTest, AnalysisReportAndTheAnswerCellBox)
{
    FormDRSJ* w = show();
    ASSERT_NE(w, nullptr);
    open(w, paper("m1", kMode1));
    ASSERT_EQ(entry::TiMuFX().TiMuFXCount(), 3);
    EXPECT_EQ(w->windowTitle(), split::splitCaption(3));
    entry::FormTS& ts = entry::FormTS::instance();
    ASSERT_TRUE(waitFor([&] { return ts.isVisible(); }));
    EXPECT_TRUE(ts.Text1->toPlainText().startsWith(QStringLiteral("文档格式：答案在所有题目后, ")));

    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        test::clickGridCell(*w->MSFlexGrid1, 2, 5);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, w->MSFlexGrid1->textMatrix(2, 3));
        EXPECT_EQ(w->pane().selectionText(), QStringLiteral("2．B")); // the last mark cannot be selected
    }
    {
        ui::ScriptedMessageBoxes none;
        test::clickGridCell(*w->MSFlexGrid1, 2, 4);
        EXPECT_TRUE(none.shown().isEmpty());
        EXPECT_EQ(w->pane().selectionText(), QStringLiteral("2．乙题\r"));
        test::clickGridCell(*w->MSFlexGrid1, 0, 5); // the header: no box, nothing selected anew
        EXPECT_TRUE(none.shown().isEmpty());
    }

    // Mode 2 has its own first line; a file that cannot be read changes nothing.
    ts.close();
    open(w, paper("m2", kMode2));
    ASSERT_TRUE(waitFor([&] { return ts.isVisible(); }));
    EXPECT_TRUE(ts.Text1->toPlainText().startsWith(QStringLiteral("文档格式：题目后答案, ")));
    ui::ScriptedMessageBoxes bad{Answer::Ok};
    open(w, dir.filePath("gone.doc"));
    ASSERT_EQ(bad.shown().size(), 1);
    EXPECT_TRUE(bad.shown()[0].text.startsWith(QStringLiteral("打开文件出错！")));
    EXPECT_EQ(entry::TiMuFX().TiMuFXCount(), 2);
    EXPECT_TRUE(w->pane().document().text().contains(QStringLiteral("答案：B")));
}

TEST_F(ImportPaperWindowTest, AddingToThePaper)
{
    FormDRSJ* w = show();
    ASSERT_NE(w, nullptr);
    // Nothing analysed yet: the editor comes back and nothing is added.
    {
        ui::ScriptedMessageBoxes none;
        w->mKsLr_Click();
        EXPECT_TRUE(none.shown().isEmpty());
    }
    EXPECT_EQ(imported, (QList<qint64>{0}));
    EXPECT_TRUE(doc.list().isEmpty());
    imported.clear();

    open(w, paper("m1", kMode1));
    ASSERT_EQ(entry::TiMuFX().TiMuFXCount(), 3);
    w->ComboZ->setEditText(QStringLiteral("第一章"));
    w->ComboJ->setEditText(QStringLiteral("第一节"));
    w->TextZSD->setText(QStringLiteral("速度"));

    // 取消 in the save question: nothing stored.
    saveAnswer = false;
    w->mKsLr_Click();
    EXPECT_TRUE(doc.list().isEmpty());
    EXPECT_TRUE(imported.isEmpty());

    saveAnswer = true;
    {
        // 丙题 has no answer in the paper: it is stored with an empty one, which is no failure.
        ui::ScriptedMessageBoxes boxes;
        w->mKsLr_Click();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("1:第一章:第一节:速度:1．甲题"), QStringLiteral("2:第一章:第一节:速度:2．乙题"),
                                     QStringLiteral("3:第一章:第一节:速度:3．丙题")}));
    EXPECT_EQ(imported, (QList<qint64>{doc.idOfXh(3)}));
    EXPECT_TRUE(editor.isVisible());

    // Empty inputs store empty texts; the same analysis goes after the stored questions.
    w->ComboZ->setEditText(QString());
    w->ComboJ->setEditText(QString());
    w->TextZSD->clear();
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w->mKsLr_Click();
    }
    EXPECT_EQ(listed().at(3), QStringLiteral("4::::1．甲题"));
    EXPECT_EQ(imported.last(), doc.idOfXh(6));

    // An edited import document is refused; nothing is stored and the editor is not told.
    w->pane().document().insertBefore(office::DocRange{0, 0}, QStringLiteral("新"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        w->mKsLr_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, split::SourceChangedText);
    }
    EXPECT_EQ(doc.questionCount(), 6);
    EXPECT_EQ(imported.size(), 2);
}

// The editor minimised itself for the import: closing the import document (its own ✕, which takes the
// import window with it) or the import window brings it back.
TEST_F(ImportPaperWindowTest, ClosingTheDocumentBringsTheEditorBack)
{
    FormDRSJ* w = show();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return editor.isMinimized(); }));
    QPointer<FormDRSJ> gone = w;
    w->docWindow().close();
    EXPECT_TRUE(waitFor([&] { return !editor.isMinimized() && editor.isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return gone.isNull() || !gone->isVisible(); }));
}

TEST_F(ImportPaperWindowTest, ClosingTheWindowBringsTheEditorBack)
{
    FormDRSJ* w = show();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return editor.isMinimized(); }));
    QPointer<FormDRSJ> gone = w;
    w->close();
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    EXPECT_TRUE(waitFor([&] { return !editor.isMinimized() && editor.isVisible(); }));
}

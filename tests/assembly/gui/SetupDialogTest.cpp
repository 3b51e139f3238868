// The paper set-up dialog, the structure window and the main window's assembly commands.
#include "../logic/AssemblyBank.h"
#include "assembly/AssemblyEntry.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormOpenShiJuan.h"
#include "assembly/FormSJXX.h"
#include "assembly/FormZDZJ.h"
#include "assembly/SetupStore.h"
#include "browse/Formmain.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "core/links/AssemblyLinks.h"
#include "core/windows/BankBoxes.h"
#include "maintenance/frmXinJianTiKu.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/WindowCentre.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;

namespace {

class SetupDialog : public test::AssemblyBank {
protected:
    void SetUp() override
    {
        AssemblyBank::SetUp();
        addDozen();
        AssignLinks();
    }
    void TearDown() override
    {
        if (FormOpenShiJuan* d = FormOpenShiJuan::current())
            delete d;
        if (FormSJXX::exists())
            delete &FormSJXX::instance(ProgramBank(), ProgramPaper());
        assemblyLinks() = {};
        AssemblyBank::TearDown();
    }
    static void AssignLinks()
    {
        AssemblyLinks& links = assemblyLinks();
        links.ShowManualAssembly = [] { OpenPaperSetup(ProgramBank(), ProgramPaper(), QStringLiteral("手动组卷")); };
        links.ShowAutoAssembly = [] { OpenPaperSetup(ProgramBank(), ProgramPaper(), QStringLiteral("自动组卷")); };
        links.SelDaTi = [] { return StructureSelDaTi(ProgramBank(), ProgramPaper()); };
        links.ShowSJXX = [] { StructureShowSJXX(ProgramBank(), ProgramPaper()); };
        links.ShowStructureWindow = [] { ShowStructureWindow(ProgramBank(), ProgramPaper()); };
    }
    // The dialog as the menu command leaves it.
    FormOpenShiJuan& open(const char* mode)
    {
        ProgramPaper().ZJMode = QString::fromUtf8(mode);
        Paper& paper =
            ProgramPaper().ZJMode == QLatin1String("SDZJ") ? ProgramPaper().SDZJPaper : ProgramPaper().ZDZJPaper;
        paper = {DefaultPaperHeader()};
        FormOpenShiJuan* d =
            FormOpenShiJuan::open(ProgramBank(), ProgramPaper(),
                                  ProgramPaper().ZJMode == QLatin1String("SDZJ") ? QStringLiteral("手动组卷")
                                                                                 : QStringLiteral("自动组卷"));
        return *d;
    }
    static void setRows(FormOpenShiJuan& d, const std::vector<std::array<const char*, 4>>& rows)
    {
        d.Combo3->setCurrentIndex(int(rows.size()));
        for (int i = 1; i <= int(rows.size()); ++i)
            for (int c = 0; c < 4; ++c)
                d.MSFlexGrid1->setTextMatrix(i, c + 1, QString::fromUtf8(rows[size_t(i - 1)][size_t(c)]));
    }
    static QStringList col(const FormOpenShiJuan& d, int c)
    {
        QStringList out;
        for (int r = 1; r < d.MSFlexGrid1->rows(); ++r)
            out << d.MSFlexGrid1->textMatrix(r, c);
        return out;
    }
    // A click where the teacher sees the cell: the widget under the point gets it, so a list open over the
    // cell would take it.
    static void clickAt(FormOpenShiJuan& d, int row, int col)
    {
        QTableView* view = d.MSFlexGrid1->view();
        const QRect r = view->visualRect(view->model()->index(row - 1, col));
        const QPoint inDialog = view->viewport()->mapTo(&d, r.center());
        QWidget* target = d.childAt(inDialog);
        ASSERT_NE(target, nullptr);
        const QPoint at = target->mapFrom(&d, inDialog);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    }
    // A left (1) or right (2) release over a grid cell.
    static void releaseAt(FormOpenShiJuan& d, int row, int col, int button)
    {
        QTableView* view = d.MSFlexGrid1->view();
        const Qt::MouseButton b = button == 2 ? Qt::RightButton : Qt::LeftButton;
        if (row == 0) {
            QHeaderView* header = view->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(col) + 5, header->height() / 2);
            QTest::mouseRelease(header->viewport(), b, Qt::NoModifier, at);
            return;
        }
        const QRect r = view->visualRect(view->model()->index(row - 1, col));
        QTest::mouseRelease(view->viewport(), b, Qt::NoModifier, r.center());
    }
};

TEST_F(SetupDialog, ModesSetTheButtons)
{
    QMainWindow main; // the menu command came from it
    test::showOffCentre(main);
    {
        FormOpenShiJuan& d = open("SDZJ");
        EXPECT_TRUE(test::centredOn(d, main));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("手动组卷"));
        EXPECT_TRUE(d.Command4->isEnabled());
        EXPECT_FALSE(d.Command6->isEnabled());
        EXPECT_FALSE(d.Command1->isEnabled());
        EXPECT_TRUE(d.Option2->isEnabled());
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(db::parseDateTime(d.Text7->text()).has_value());
        d.Option2->click();
        EXPECT_FALSE(d.Text1->isEnabled());
        EXPECT_FALSE(d.MSFlexGrid1->isEnabled());
        EXPECT_TRUE(d.Combo1->isEnabled());
    }
    FormOpenShiJuan& d = open("ZDZJ");
    EXPECT_TRUE(test::centredOn(d, main));
    EXPECT_FALSE(d.Command4->isEnabled());
    EXPECT_TRUE(d.Command6->isEnabled());
    EXPECT_TRUE(d.Command1->isEnabled());
    EXPECT_FALSE(d.Option2->isEnabled());
    EXPECT_EQ(d.List1->item(0)->text(), QStringLiteral("不选"));
    EXPECT_EQ(d.List1->item(1)->text(), QStringLiteral("选择题"));
}

TEST_F(SetupDialog, NumeralsFollowTheCountAndTheFormatDialog)
{
    FormOpenShiJuan& d = open("SDZJ");
    setRows(d, {{"A", "", "", ""}, {"B", "", "", ""}, {"C", "", "", ""}, {"D", "", "", ""}, {"E", "", "", ""}});
    d.Combo3->setCurrentIndex(3);
    EXPECT_EQ(col(d, 0), (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
    EXPECT_EQ(col(d, 1), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    d.Combo3->setCurrentIndex(5);
    EXPECT_EQ(col(d, 0).last(), QStringLiteral("五"));
    EXPECT_EQ(col(d, 1).last(), QString());
    // The format dialog's choice reaches column 0 when it closes.
    d.ShowFormatDialog = [](QWidget*, Paper& paper) { SJGSFromCode(QStringLiteral("22112"), paper[0]); };
    d.Command7_Click();
    EXPECT_EQ(col(d, 0).first(), QStringLiteral("Ⅰ"));
    EXPECT_EQ(SJGSToCode(ProgramPaper().SDZJPaper[0]), QStringLiteral("22112"));
    d.Combo3->setCurrentIndex(0);
    EXPECT_EQ(d.MSFlexGrid1->rows(), 1);
    EXPECT_EQ(ProgramPaper().BigQuestionCount.toInt(), 0);
}

TEST_F(SetupDialog, EditorsAndTheHeadingPick)
{
    AddHeading(ProgramBank(), QStringLiteral("选择题"), QStringLiteral("第一条"));
    AddHeading(ProgramBank(), QStringLiteral("选择题"), QStringLiteral("第二条"));
    FormOpenShiJuan& d = open("ZDZJ");
    d.show();
    setRows(d, {{"旧名", "旧说明", "", ""}, {"", "", "", ""}});
    // The second entry of a repeated name brings its own description. A named cell opens its editor
    // alone; a click on the editor (or F4) asks for the list.
    releaseAt(d, 1, 1, 1);
    EXPECT_EQ(d.EditRow, 1);
    EXPECT_TRUE(d.ListReady);
    EXPECT_LT(d.ListDT0->x(), 0);
    ASSERT_TRUE(d.TextEdit->isVisible());
    QTest::mouseClick(d.TextEdit, Qt::LeftButton);
    EXPECT_GE(d.ListDT0->x(), 0);
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 1), QStringLiteral("旧名")); // opening picks nothing
    d.ListDT0->setCurrentRow(2);
    d.ListDT_Click();
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 1), QStringLiteral("选择题"));
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 2), QStringLiteral("第二条"));
    EXPECT_LT(d.ListDT0->x(), 0);
    // "不选" empties both cells.
    releaseAt(d, 1, 1, 1);
    QTest::keyClick(d.TextEdit, Qt::Key_F4);
    EXPECT_GE(d.ListDT0->x(), 0);
    d.ListDT0->setCurrentRow(0);
    d.ListDT_Click();
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 1), QString());
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 2), QString());

    // Types: two picked types and their count; "不选" empties the cell and counts every question.
    releaseAt(d, 2, 3, 1);
    EXPECT_FALSE(d.TextEdit->isVisible());
    d.List1->clearSelection();
    d.List1->item(1)->setSelected(true); // 选择题
    d.List1->item(3)->setSelected(true); // 填空题
    d.List1_Click();
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(2, 3), QStringLiteral("选择题+填空题"));
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(2, 5), QStringLiteral("9"));
    // The count is capped by the available questions.
    releaseAt(d, 2, 4, 1);
    ASSERT_TRUE(d.TextEdit->isVisible());
    QTest::keyClicks(d.TextEdit, QStringLiteral("12"));
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(2, 4), QStringLiteral("9"));
    QTest::keyClick(d.TextEdit, Qt::Key_Return);
    EXPECT_FALSE(d.TextEdit->isVisible());
    releaseAt(d, 2, 3, 1);
    d.List1->item(0)->setSelected(true);
    d.List1_Click();
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(2, 3), QString());
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(2, 5), QStringLiteral("12"));

    // The pop-up's save stores the row's heading.
    releaseAt(d, 0, 1, 2);
    EXPECT_FALSE(d.mSaveDTXX->isEnabled());
    d.mPop->hide();
    releaseAt(d, 2, 1, 2);
    EXPECT_TRUE(d.mSaveDTXX->isEnabled());
    d.mPop->hide();
    d.MSFlexGrid1->setTextMatrix(2, 1, QStringLiteral("新标题"));
    d.MSFlexGrid1->setTextMatrix(2, 2, QStringLiteral("新说明"));
    boxes.answer(Answer::Ok);
    d.mSaveDTXX->trigger();
    EXPECT_EQ(count("select count(*) from dtxx where dtmc='新标题'"), 1);
    // The stored heading can be picked at once, with its own description.
    ASSERT_EQ(d.ListDT0->count(), 4);
    EXPECT_EQ(d.ListDT0->item(3)->text(), QStringLiteral("新标题"));
    EXPECT_LT(d.ListDT0->x(), 0);
    releaseAt(d, 1, 1, 1);
    d.ListDT0->setCurrentRow(3);
    d.ListDT_Click();
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 1), QStringLiteral("新标题"));
    EXPECT_EQ(d.MSFlexGrid1->textMatrix(1, 2), QStringLiteral("新说明"));
    // So can one added in the heading editor, once it closes.
    d.ShowHeadingEditor = [](QWidget*) {
        AddHeading(ProgramBank(), QStringLiteral("编辑器里的"), QStringLiteral("说明三"));
    };
    d.mEditDTXX->trigger();
    ASSERT_EQ(d.ListDT0->count(), 5);
    EXPECT_EQ(d.ListDT0->item(4)->text(), QStringLiteral("编辑器里的"));
    EXPECT_EQ(d.ListDT1->item(3)->text(), QStringLiteral("说明三"));
}

// Names typed down the column, each cell clicked where the teacher sees it (the widget under the point
// gets the click, so a list left open over the next cell would take it).
TEST_F(SetupDialog, NamesTypedDownTheColumnAreKept)
{
    AddHeading(ProgramBank(), QStringLiteral("选择题"), QStringLiteral("说明"));
    FormOpenShiJuan& d = open("SDZJ");
    d.show();
    d.Combo3->setCurrentIndex(2);
    const auto clickCell = [&](int row, int col) { clickAt(d, row, col); };
    for (const auto& [row, name] : {std::pair{1, "XZT"}, std::pair{2, "JDT"}}) {
        clickCell(row, 1);
        ASSERT_EQ(d.EditRow, row);
        ASSERT_TRUE(d.TextEdit->isVisible());
        QTest::keyClicks(d.TextEdit, QString::fromUtf8(name));
        QTest::keyClick(d.TextEdit, Qt::Key_Return);
        EXPECT_LT(d.ListDT0->x(), 0) << "the list closes with its cell's edit";
    }
    EXPECT_EQ(col(d, 1), (QStringList{QStringLiteral("XZT"), QStringLiteral("JDT")}));
    // Without Enter: the next row's name cell is clicked straight after typing. A typed name wants no
    // pick, so the list is gone by then and the click reaches the cell it was meant for.
    for (const auto& [row, name] : {std::pair{1, "AB"}, std::pair{2, "CD"}}) {
        clickCell(row, 1);
        ASSERT_EQ(d.EditRow, row);
        QTest::keyClicks(d.TextEdit, QString::fromUtf8(name));
        EXPECT_LT(d.ListDT0->x(), 0) << "typing closes the list";
    }
    EXPECT_EQ(col(d, 1), (QStringList{QStringLiteral("AB"), QStringLiteral("CD")}));
    // Leaving a cell for another one by a click also closes its list.
    clickCell(1, 1);
    clickCell(1, 1); // the editor now lies over the cell: this click asks for the list
    EXPECT_GE(d.ListDT0->x(), 0);
    clickCell(2, 2);
    EXPECT_LT(d.ListDT0->x(), 0);
    EXPECT_EQ(col(d, 1), (QStringList{QStringLiteral("AB"), QStringLiteral("CD")}));

    // Both names typed with Enter, row 1's cell clicked again without typing, then row 2's: the
    // second click is row 2's, never a pick from a list that lies over it.
    for (const auto& [row, name] : {std::pair{1, "QQQ"}, std::pair{2, "YYY"}}) {
        clickCell(row, 1);
        QTest::keyClicks(d.TextEdit, QString::fromUtf8(name));
        QTest::keyClick(d.TextEdit, Qt::Key_Return);
    }
    for (int round = 0; round < 2; ++round) {
        clickCell(1, 1);
        EXPECT_EQ(d.EditRow, 1);
        clickCell(2, 1);
        EXPECT_EQ(d.EditRow, 2);
        EXPECT_EQ(col(d, 1), (QStringList{QStringLiteral("QQQ"), QStringLiteral("YYY")}));
        QTest::keyClick(d.TextEdit, Qt::Key_Return);
    }
    // The names reach the stored header.
    d.Text1->setText(QStringLiteral("两个大题名"));
    d.MSFlexGrid1->setTextMatrix(1, 4, QStringLiteral("1"));
    d.MSFlexGrid1->setTextMatrix(2, 4, QStringLiteral("1"));
    d.Command4_Click();
    const QString names = ProgramBank()
                              .DBCn
                              .scalar(QStringLiteral("select 大题名和大题说明 from 组卷 where 试卷名=? and 库编号=0"),
                                      {QStringLiteral("两个大题名")})
                              .toString();
    EXPECT_TRUE(names.startsWith(QStringLiteral("'QQQ'YYY"))) << names.toStdString();
}

// The heading and type lists lie over the rows below their cell: they open only when the teacher asks (a
// second click on the cell, or on its editor), so a click meant for a lower row reaches that row, whether
// the cell above is named or empty.
TEST_F(SetupDialog, ListsOverTheRowsOpenOnlyWhenAskedFor)
{
    AddHeading(ProgramBank(), QStringLiteral("选择题"), QStringLiteral("说明"));
    FormOpenShiJuan& d = open("SDZJ");
    d.show();
    d.Combo3->setCurrentIndex(3);
    const struct {
        int col;
        QWidget* list;
    } lists[] = {{1, d.ListDT0}, {3, d.List1}};
    for (const auto& [column, list] : lists) {
        SCOPED_TRACE(column);
        clickAt(d, 1, column);
        EXPECT_EQ(d.EditRow, 1);
        EXPECT_LT(list->x(), 0) << "the list opened by itself";
        clickAt(d, 3, column);
        EXPECT_EQ(d.EditRow, 3);
        EXPECT_EQ(col(d, column), (QStringList{"", "", ""}));
        clickAt(d, 3, column); // asked for
        EXPECT_GE(list->x(), 0);
        EXPECT_EQ(d.EditRow, 3);
        clickAt(d, 1, column);
        EXPECT_EQ(d.EditRow, 1);
        EXPECT_LT(list->x(), 0);
    }
}

TEST_F(SetupDialog, SetupsSaveLoadAndDelete)
{
    FormOpenShiJuan& d = open("ZDZJ");
    QStringList prompts;
    d.AskName = [&](QWidget*, const QString& caption, const QString& label) {
        prompts << caption + u'|' + label;
        if (prompts.size() == 1)
            return false; // closed
        BCSZName = prompts.size() == 2 ? QStringLiteral("已有") : QStringLiteral("王's 50%");
        return true;
    };
    // An empty save is refused before the name is asked for.
    boxes.answer(Answer::Ok);
    d.Command5_Click();
    EXPECT_EQ(boxes.shown().last().text, MsgNoBigQuestion);
    EXPECT_TRUE(prompts.isEmpty());

    SaveSetup(ProgramBank(), QStringLiteral("已有"), QStringLiteral("12112"), {row("一", "x", "", "", "1")});
    SJGSFromCode(QStringLiteral("21221"), ProgramPaper().ZDZJPaper[0]);
    setRows(d, {{"第二", "说明'", "选择题", "2.6"}, {"第一", "", "", "3"}});
    d.Command5_Click(); // closed prompt: nothing saved
    EXPECT_EQ(count("select count(*) from 组卷设置"), 1);
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    d.Command5_Click(); // "已有" exists: asked again
    EXPECT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[1], QStringLiteral("保存设置|输入设置名称 (回车确认)"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("当前设置名已存在！,请输入新的设置名！"));
    EXPECT_EQ(boxes.shown()[2].text, QStringLiteral("成功保存  试卷设置： \n\n王's 50%"));
    EXPECT_EQ(count("select count(*) from 组卷设置 where szm=? and 试卷格式='21221'", {QStringLiteral("王's 50%")}), 2);

    // Loading: the stored format reaches the mode's paper and the numerals, rows in saving order,
    // available counts in automatic mode.
    ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
    d.Combo3->setCurrentIndex(0);
    d.Combo2->setCurrentIndex(d.Combo2->findText(QStringLiteral("王's 50%")));
    d.Combo2_Click();
    EXPECT_EQ(SJGSToCode(ProgramPaper().ZDZJPaper[0]), QStringLiteral("21221"));
    EXPECT_EQ(col(d, 0), (QStringList{QStringLiteral("Ⅰ"), QStringLiteral("Ⅱ")}));
    EXPECT_EQ(col(d, 1), (QStringList{QStringLiteral("第二"), QStringLiteral("第一")}));
    EXPECT_EQ(col(d, 4), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(col(d, 5), (QStringList{QStringLiteral("5"), QStringLiteral("12")}));

    // Delete asks first.
    boxes.answer(Answer::No);
    d.Command3_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("确定要删除设置：王's 50% 吗？"));
    EXPECT_EQ(count("select count(*) from 组卷设置"), 3);
    d.Combo2->setCurrentIndex(d.Combo2->findText(QStringLiteral("王's 50%")));
    boxes.answer(Answer::Yes).answer(Answer::Ok);
    d.Command3_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("成功删除设置：王's 50%"));
    EXPECT_EQ(count("select count(*) from 组卷设置"), 1);
    EXPECT_EQ(d.Combo2->count(), 2);
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(SetupDialog, ManualStartOpensTheStructureWindowAndRefusalsKeepTheDialog)
{
    FormOpenShiJuan& d = open("SDZJ");
    d.Option2->click();
    d.Combo1->setCurrentIndex(-1);
    boxes.answer(Answer::Ok);
    d.Command4_Click();
    EXPECT_EQ(boxes.shown().last().text, MsgNoStoredPaper);
    EXPECT_EQ(FormOpenShiJuan::current(), &d);
    EXPECT_TRUE(ProgramPaper().CurSJName.isEmpty());

    d.Option1->click();
    d.Text1->setText(QStringLiteral("新卷"));
    EXPECT_TRUE(d.Picture1->isVisibleTo(&d));
    setRows(d, {{"选择", "", "", ""}, {"", "", "", ""}});
    QPointer<FormOpenShiJuan> alive(&d);
    d.Command4_Click();
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull()); // closed
    EXPECT_EQ(ProgramPaper().CurSJName, QStringLiteral("新卷"));
    ASSERT_TRUE(FormSJXX::exists());
    FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.windowTitle(), QStringLiteral("新卷, 共 0 题"));
    ASSERT_EQ(s.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(s.TreeView1->topLevelItem(0)->text(0), QStringLiteral("选择"));
    EXPECT_EQ(s.TreeView1->topLevelItem(1)->text(0), QStringLiteral("第二大题"));
}

TEST_F(SetupDialog, OpeningAStoredPaperReportsNearlyIdenticalQuestions)
{
    const QString text = QStringLiteral("已知二次函数的图像经过点A和点B，且对称轴为直线x等于一，求这个二次函数的解析式");
    exec("update timu set 题目文本=? where 库编号=1", {text});
    exec("update timu set 题目文本=? where 库编号=2", {text + QStringLiteral("。")});
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 大题名和大题说明, 试卷格式) values ('重题卷', 0, 1, ?, '12112')",
         {QStringLiteral("'选择题'") + QChar(3) + QStringLiteral("''")});
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称) values ('重题卷', 1, 1, 1, '选择题'), "
         "('重题卷', 2, 1, 2, '选择题')");
    FormOpenShiJuan& d = open("SDZJ");
    d.Option2->click();
    d.Combo1->setCurrentIndex(d.Combo1->findText(QStringLiteral("重题卷")));
    boxes.answer(Answer::Ok);
    d.Command4_Click();
    QApplication::processEvents();
    EXPECT_EQ(ProgramPaper().CurSJName, QStringLiteral("重题卷"));
    ASSERT_EQ(boxes.shown().size(), 1);
    const QString shown = boxes.shown()[0].text;
    EXPECT_TRUE(boxes.shown()[0].scrolling); // a long paper's list scrolls
    EXPECT_TRUE(shown.startsWith(QStringLiteral("下列题目相似度极高，可能是重题 \n\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("（库编号1）"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("（库编号2）"))) << shown.toStdString();
}

TEST_F(SetupDialog, DirectAssemblyGeneratesAfterWriting)
{
    FormOpenShiJuan& d = open("ZDZJ");
    int generated = 0;
    d.GeneratePaper = [&](Paper& paper) {
        ++generated;
        EXPECT_EQ(paper[0].bigNo, 3);
        EXPECT_EQ(count("select count(*) from 组卷"), 1); // written before generation
    };
    d.Text1->setText(QStringLiteral("直接"));
    setRows(d, {{"A", "", "填空题", "5"}, {"B", "", "", "3"}});
    boxes.answer(Answer::Ok);
    d.Command6_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("第一大题需要 5 题，题库中符合条件的题目只有 4 道，请修改小题数！"));
    EXPECT_EQ(count("select count(*) from 组卷"), 0);
    d.MSFlexGrid1->setTextMatrix(1, 4, QStringLiteral("2"));
    d.MSFlexGrid1->setTextMatrix(2, 4, QStringLiteral("1"));
    d.Command6_Click();
    EXPECT_EQ(generated, 1);
    EXPECT_FALSE(d.Picture1->isVisibleTo(&d)); // the name is taken now
    EXPECT_EQ(FormOpenShiJuan::current(), &d); // stays open
}

// --- structure window ---

class Structure : public SetupDialog {
protected:
    // A paper of two big questions (the second without a name) and questions 1, 2 in the first and
    // 6 in the second.
    void makePaper()
    {
        exec("insert into 组卷 (试卷名, 库编号, 大题号, 大题名和大题说明, 试卷格式) values ('结构卷', 0, 2, ?, '12112')",
             {QStringLiteral("'选择题'") + QChar(3) + QStringLiteral("''")});
        // Question rows carry their big question's name, as the add-to-paper command writes them.
        exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称) values ('结构卷', 1, 1, 1, '选择题'), "
             "('结构卷', 2, 1, 2, '选择题'), ('结构卷', 6, 2, 3, '')");
        ProgramPaper().CurSJName = QStringLiteral("结构卷");
        DuQuShiJuan(ProgramBank(), ProgramPaper(), ProgramPaper().CurSJName);
        ProgramPaper().CurBigQuestion = 1;
    }
    QStringList texts(QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    QPoint posOf(FormSJXX& s, QTreeWidgetItem* item) { return s.TreeView1->visualItemRect(item).center(); }
};

TEST_F(Structure, NodeTextsAndCaption)
{
    makePaper();
    FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
    s.ShowSJXX();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("结构卷, 共 3 题"));
    ASSERT_EQ(s.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(s.TreeView1->topLevelItem(0)->text(0), QStringLiteral("选择题(2题)"));
    EXPECT_EQ(s.TreeView1->topLevelItem(1)->text(0), QStringLiteral("第二大题(1题)"));
    EXPECT_EQ(texts(s.TreeView1->topLevelItem(0)),
              (QStringList{QStringLiteral("1(选择题, 中等)题目1"), QStringLiteral("2(选择题, 中等)题目2")}));

    ProgramPaper().BigQuestions.assign(14, BigQuestion{});
    ProgramPaper().BigQuestionCount = 13;
    ProgramPaper().SDZJPaper.resize(1);
    ProgramPaper().SDZJPaper[0].bigNo = 0;
    s.ShowSJXX();
    EXPECT_EQ(s.TreeView1->topLevelItem(12)->text(0), QStringLiteral("第13大题"));
    EXPECT_EQ(s.TreeView1->topLevelItem(1)->text(0), QStringLiteral("第二大题"));
    EXPECT_EQ(s.windowTitle(), QStringLiteral("结构卷, 共 0 题"));
}

TEST_F(Structure, PicksAndRightClicksTargetTheNodeUnderThePointer)
{
    makePaper();
    FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
    s.show();
    s.ShowSJXX();
    QTreeWidgetItem* big2 = s.TreeView1->topLevelItem(1);
    QTreeWidgetItem* q2 = s.TreeView1->topLevelItem(0)->child(1);
    QTest::mouseClick(s.TreeView1->viewport(), Qt::LeftButton, Qt::NoModifier, posOf(s, big2));
    QApplication::processEvents();
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 2);
    EXPECT_EQ(s.SelDaTi, -1);
    // A right click on another node acts on that node.
    QTest::mouseClick(s.TreeView1->viewport(), Qt::RightButton, Qt::NoModifier, posOf(s, q2));
    QApplication::processEvents();
    EXPECT_EQ(s.TreeView1->currentItem(), q2);
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 1);
    EXPECT_EQ(s.SelDaTi, 2);
    EXPECT_TRUE(s.mTreeE->isVisible());
    s.mTreeE->hide();
    EXPECT_EQ(StructureSelDaTi(ProgramBank(), ProgramPaper()), 2);
}

TEST_F(Structure, DeleteAsksRemovesThatRowAndRebuilds)
{
    makePaper();
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('结构卷', 99, 2, 4)");
    boxes.answer(Answer::Ok); // the reader reports question 99 gone
    DuQuShiJuanInBox(ProgramBank(), ProgramPaper(), ProgramPaper().CurSJName);
    FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
    s.show();
    s.ShowSJXX();
    QTreeWidgetItem* q1 = s.TreeView1->topLevelItem(0)->child(0);
    QTest::mouseClick(s.TreeView1->viewport(), Qt::RightButton, Qt::NoModifier, posOf(s, q1));
    QApplication::processEvents();
    s.mTreeE->hide();
    boxes.answer(Answer::No);
    s.mDel->trigger();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("确定要从当前试卷中删除这道题目吗？\n1(选择题, 中等)题目1"));
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号>0"), 4);
    boxes.answer(Answer::Yes).answer(Answer::Ok); // the re-read reports 99 again
    s.mDel->trigger();
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=1"), 0);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号>0"), 3);
    EXPECT_EQ(s.TreeView1->topLevelItem(0)->text(0), QStringLiteral("选择题(1题)"));
    EXPECT_EQ(s.windowTitle(), QStringLiteral("结构卷, 共 3 题"));

    // The gone question: its row goes, the header stays.
    QTreeWidgetItem* gone = s.TreeView1->topLevelItem(1)->child(1);
    ASSERT_EQ(gone->text(0), QStringLiteral("(, )题目已被删除！"));
    QTest::mouseClick(s.TreeView1->viewport(), Qt::RightButton, Qt::NoModifier, posOf(s, gone));
    QApplication::processEvents();
    s.mTreeE->hide();
    boxes.answer(Answer::Yes);
    s.mDel->trigger();
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=99"), 0);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=0 and 试卷名='结构卷'"), 1);
    EXPECT_EQ(s.TreeView1->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(boxes.pending(), 0);
}

// Questions whose 大题号 is outside the big questions (0: above the first; 5 of a paper of two) are
// read without a box and listed under a node of their own, first, where they can be picked and
// deleted; the caption's count is what the nodes hold.
TEST_F(Structure, QuestionsOutsideTheBigQuestionsHaveANodeOfTheirOwn)
{
    makePaper();
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('结构卷', 3, 0, 1), ('结构卷', 4, 5, 1)");
    DuQuShiJuanInBox(ProgramBank(), ProgramPaper(), ProgramPaper().CurSJName);
    EXPECT_TRUE(boxes.shown().isEmpty());
    FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
    s.show();
    ProgramPaper().CurBigQuestion = 1;
    s.ShowSJXX();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("结构卷, 共 5 题"));
    ASSERT_EQ(s.TreeView1->topLevelItemCount(), 3);
    QTreeWidgetItem* others = s.TreeView1->topLevelItem(0);
    EXPECT_EQ(others->text(0), QStringLiteral("其它(2题)"));
    ASSERT_EQ(others->childCount(), 2);
    EXPECT_TRUE(others->child(0)->text(0).startsWith(QStringLiteral("3(")));
    EXPECT_TRUE(others->child(1)->text(0).startsWith(QStringLiteral("4(")));
    EXPECT_EQ(s.TreeView1->topLevelItem(1)->text(0), QStringLiteral("选择题(2题)"));
    EXPECT_EQ(s.TreeView1->topLevelItem(2)->text(0), QStringLiteral("第二大题(1题)"));

    // Picked: new questions still go to the current big question.
    QTest::mouseClick(s.TreeView1->viewport(), Qt::LeftButton, Qt::NoModifier, posOf(s, others));
    QApplication::processEvents();
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 1);
    EXPECT_EQ(s.SelDaTi, -1);
    QTest::mouseClick(s.TreeView1->viewport(), Qt::RightButton, Qt::NoModifier, posOf(s, others->child(0)));
    QApplication::processEvents();
    EXPECT_TRUE(s.mTreeE->isVisible());
    s.mTreeE->hide();
    EXPECT_EQ(s.SelDaTi, 1);
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 1);
    boxes.answer(Answer::Yes);
    s.mDel->trigger();
    EXPECT_EQ(count("select count(*) from 组卷 where 试卷名='结构卷' and 库编号=3"), 0);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("结构卷, 共 4 题"));
    EXPECT_EQ(s.TreeView1->topLevelItem(2)->text(0), QStringLiteral("其它(1题)"));
    EXPECT_EQ(boxes.pending(), 0);
}

// --- main window ---

class MainMenu : public Structure {
protected:
    void SetUp() override
    {
        Structure::SetUp();
        w = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
    }
    void TearDown() override
    {
        w.reset();
        Structure::TearDown();
    }
    std::unique_ptr<Formmain> w;
};

TEST_F(MainMenu, AssemblyCommandsWithAndWithoutACurrentPaper)
{
    EXPECT_TRUE(w->mzShouDongZhuJuan->isEnabled());
    EXPECT_TRUE(w->mzZiDongZhuJuan->isEnabled());
    EXPECT_TRUE(w->mzXSSJXX->isEnabled());

    boxes.answer(Answer::Ok);
    w->mzXSSJXX->trigger();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("当前没有打开的试卷！"));
    EXPECT_FALSE(FormSJXX::exists());

    SJGSFromCode(QStringLiteral("22112"), ProgramPaper().ZDZJPaper.emplace_back());
    w->mzZiDongZhuJuan->trigger();
    ASSERT_TRUE(FormOpenShiJuan::current());
    EXPECT_EQ(FormOpenShiJuan::current()->windowTitle(), QStringLiteral("自动组卷"));
    EXPECT_EQ(ProgramPaper().ZJMode, QStringLiteral("ZDZJ"));
    ASSERT_EQ(ProgramPaper().ZDZJPaper.size(), 1u);
    EXPECT_EQ(SJGSToCode(ProgramPaper().ZDZJPaper[0]), QStringLiteral("12112"));
    EXPECT_FALSE(FormSJXX::exists());

    w->mzShouDongZhuJuan->trigger();
    EXPECT_EQ(FormOpenShiJuan::current()->windowTitle(), QStringLiteral("手动组卷"));
    EXPECT_EQ(FormOpenShiJuan::current()->mode(), QStringLiteral("SDZJ"));
    EXPECT_FALSE(FormSJXX::exists()); // no current paper

    makePaper();
    w->mzShouDongZhuJuan->trigger();
    ASSERT_TRUE(FormSJXX::exists());
    EXPECT_TRUE(FormSJXX::instance(ProgramBank(), ProgramPaper()).isVisible());
    FormSJXX::instance(ProgramBank(), ProgramPaper()).hide();
    w->mzXSSJXX->trigger();
    EXPECT_TRUE(FormSJXX::instance(ProgramBank(), ProgramPaper()).isVisible());
    EXPECT_EQ(FormSJXX::instance(ProgramBank(), ProgramPaper()).windowTitle(), QStringLiteral("结构卷, 共 3 题"));
}

TEST_F(MainMenu, AnAddedQuestionGoesBehindThePickedOne)
{
    makePaper();
    FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
    s.show();
    s.ShowSJXX();
    // Pick question 2 of big question 1, then add question 4 from the main window's grid.
    QTest::mouseClick(s.TreeView1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      posOf(s, s.TreeView1->topLevelItem(0)->child(1)));
    QApplication::processEvents();
    ASSERT_EQ(s.SelDaTi, 2);
    CloseRS(ProgramBank().rsList);
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu where 库编号=4"));
    w->ShowRS(1, true);
    w->SelGridRow = 1;
    w->mtJiaRuShiJuan->trigger();
    EXPECT_EQ(scalar("select 小题号 from 组卷 where 试卷名='结构卷' and 库编号=4").toInt(), 3);
    EXPECT_EQ(scalar("select 大题号 from 组卷 where 试卷名='结构卷' and 库编号=4").toInt(), 1);
    EXPECT_EQ(s.TreeView1->topLevelItem(0)->text(0), QStringLiteral("选择题(3题)"));
    EXPECT_EQ(s.TreeView1->topLevelItem(0)->child(2)->text(0), QStringLiteral("4(选择题, 中等)题目4"));
}

// 手动组卷 "hand4" through the set-up dialog, as the teacher starts it; the structure window shows it.
class PaperAndBank : public MainMenu {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        MainMenu::SetUp();
        // The bank shown in the main window, with its content store, as the program opens it.
        demo = std::make_unique<test::FixtureStoreBank>();
        ASSERT_TRUE(w->OpenBank(demo->path(), false));
    }
    void TearDown() override
    {
        MainMenu::TearDown();
        demo.reset();
    }
    std::unique_ptr<test::FixtureStoreBank> demo;
    QPointer<FormSJXX> startHand4()
    {
        w->mzShouDongZhuJuan->trigger();
        FormOpenShiJuan* d = FormOpenShiJuan::current();
        if (!d)
            return nullptr;
        d->Text1->setText(QStringLiteral("hand4"));
        setRows(*d, {{"选择", "", "", ""}});
        d->Command4_Click();
        QApplication::processEvents();
        return FormSJXX::exists() ? &FormSJXX::instance(ProgramBank(), ProgramPaper()) : nullptr;
    }
    static void expectNoPaper()
    {
        const OpenPaper& p = ProgramPaper();
        EXPECT_TRUE(p.CurSJName.isEmpty());
        EXPECT_TRUE(p.SDZJPaper.empty());
        EXPECT_TRUE(p.BigQuestions.empty());
        EXPECT_TRUE(p.BigQuestionCount.isNull());
        EXPECT_TRUE(p.CurBigQuestion.isNull());
        EXPECT_TRUE(p.ZJMode.isEmpty());
    }
};

TEST_F(PaperAndBank, OpeningAnotherBankEndsThePaperAndItsStructureWindow)
{
    const QPointer<FormSJXX> structure = startHand4();
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->windowTitle(), QStringLiteral("hand4, 共 0 题"));
    ASSERT_EQ(ProgramPaper().CurSJName, QStringLiteral("hand4"));

    test::FixtureStoreBank other;
    {
        db::Database db;
        db.open(other.path());
        db.execute(QStringLiteral("insert into timu (库编号, 题型) values (1, '选择题')"));
    }
    // 题库 > 打开题库, past its file dialog.
    ASSERT_TRUE(w->OpenBank(other.path(), false));
    EXPECT_TRUE(structure.isNull());
    EXPECT_FALSE(FormSJXX::exists());
    expectNoPaper();

    // 加入试卷 on the other bank's question: no paper of this bank is open.
    ASSERT_EQ(w->GridQuestionId(1), 1);
    w->SelGridRow = 1;
    boxes.answer(Answer::Ok);
    w->mtJiaRuShiJuan->trigger();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("当前没有打开的试卷！"));
    EXPECT_EQ(count("select count(*) from 组卷"), 0);
    EXPECT_FALSE(FormSJXX::exists());
}

// The set-up dialog lists the bank's papers and counts its questions: it closes with the bank, so
// nothing of the old bank is written into the new one.
TEST_F(PaperAndBank, TheSetUpDialogClosesWhenAnotherBankOpens)
{
    for (QAction* command : {w->mzShouDongZhuJuan, w->mzZiDongZhuJuan}) {
        SCOPED_TRACE(command->text().toStdString());
        ASSERT_TRUE(w->OpenBank(demo->path(), false));
        command->trigger();
        const QPointer<FormOpenShiJuan> dialog = FormOpenShiJuan::current();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        test::FixtureStoreBank other;
        ASSERT_TRUE(w->OpenBank(other.path(), false));
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(FormOpenShiJuan::current(), nullptr);
    }
}

TEST_F(PaperAndBank, ANewBankOverTheShownOneEndsThePaper)
{
    exec(QStringLiteral("insert into timu (库编号, 题型) values (1, '选择题'), (2, '选择题')"));
    w->RefreshList();
    ASSERT_EQ(w->Text2->text(), QStringLiteral("2 题"));
    const QPointer<FormSJXX> structure = startHand4();
    ASSERT_TRUE(structure);
    w->mzZiDongZhuJuan->trigger();
    const QPointer<FormOpenShiJuan> setup = FormOpenShiJuan::current();
    ASSERT_TRUE(setup);
    const QString appDir = AppDir;
    AppDir = QFileInfo(test::FixtureBank::templatePath()).absolutePath() + u'/';
    {
        frmXinJianTiKu dialog(ProgramBank());
        dialog.Text2->setText(demo->path());
        boxes.answer(Answer::Ok).answer(Answer::Ok); // replace the file; done
        EXPECT_TRUE(dialog.Command1_Click());
    }
    AppDir = appDir;
    EXPECT_FALSE(ProgramBank().DBCn.isOpen());
    EXPECT_TRUE(structure.isNull());
    expectNoPaper();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(setup.isNull());
    // The main window shows no bank: no counts over its empty grid.
    EXPECT_EQ(w->MSFlexGrid1->rows(), 1);
    EXPECT_EQ(w->Text2->text(), QString());
    EXPECT_EQ(w->Label1->text(), QString());
    EXPECT_EQ(w->Combo2->count(), 0);

    // Commands on the bank say that there is none, and open nothing.
    for (QAction* command : {w->mzJiaRuShiJuan, w->mzShouDongZhuJuan, w->mzZiDongZhuJuan, w->mzXSSJXX}) {
        SCOPED_TRACE(command->text().toStdString());
        const int before = int(boxes.shown().size());
        boxes.answer(Answer::Ok);
        command->trigger();
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().last().text, QStringLiteral("请先打开题库！"));
        EXPECT_EQ(FormOpenShiJuan::current(), nullptr);
    }
}

// The automatic assembly window shows slots of the old bank's paper: it goes with them.
TEST_F(PaperAndBank, OpeningAnotherBankClosesTheAutomaticAssemblyWindow)
{
    ProgramPaper().ZJMode = QStringLiteral("ZDZJ");
    ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
    const QPointer<FormZDZJ> window = &FormZDZJ::instance(ProgramBank(), ProgramPaper());
    window->show();
    test::FixtureStoreBank other;
    ASSERT_TRUE(w->OpenBank(other.path(), false));
    EXPECT_FALSE(FormZDZJ::exists());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    expectNoPaper();
}

} // namespace

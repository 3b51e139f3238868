// The settings window and its chapter entry dialog, driven as the user drives them.
#include "core/bankwrites/BankRows.h"
#include "support/GridClicks.h"
#include "support/ProgramBank.h"
#include "support/TreeNodes.h"

#include "maintenance/FormZJWH.h"
#include "maintenance/FormZJWHTC.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace quor::test {
namespace {

using ui::Answer;

class Settings : public BankRows {
protected:
    void SetUp() override
    {
        BankRows::SetUp();
        exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('人教版','第一章','1.1'), ('人教版','第一章','1.2'), "
                            "('人教版','第二章','2.1'), ('北师大版','第一章','1.1')"));
        exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (1,'人教版','第一章','1.1'), "
                            "(2,'人教版','第一章','1.2'), (3,'人教版','第二章','2.1'), (4,'北师大版','第一章','1.1')"));
        exec(QStringLiteral("insert into 组卷 (试卷名, 库编号) values ('期中', 2)"));
        form = std::make_unique<FormZJWH>(ProgramBank());
    }
    QTreeWidgetItem* node(const QStringList& path) { return findNode(form->TreeView1, path); }
    static QStringList chapters()
    {
        return texts(QStringLiteral("select 教材版本||'|'||章||'|'||节 from 章节 order by 编号"));
    }
    static QStringList gridTexts(const ui::FlexGrid& g, int col)
    {
        QStringList out;
        for (int r = 1; r < g.rows(); ++r)
            out << g.textMatrix(r, col);
        return out;
    }
    std::unique_ptr<FormZJWH> form;
};

TEST_F(Settings, TabsTreeAndListButtons)
{
    QStringList tabs;
    for (int i = 0; i < form->SSTab1->count(); ++i)
        tabs << form->SSTab1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"章节", "题型", "考试类型", "年级", "试题属性", "科类", "难度"}));
    EXPECT_EQ(topTexts(form->TreeView1), (QStringList{"北师大版", "人教版"}));
    EXPECT_EQ(childTexts(node({"人教版"})), (QStringList{"第二章", "第一章"}));
    EXPECT_TRUE(node({"人教版", "第一章", "1.2"}));
    EXPECT_TRUE(form->CommandSave->isHidden());
    form->SSTab1->setCurrentIndex(6);
    EXPECT_FALSE(form->CommandSave->isHidden());
    EXPECT_EQ(form->currentList(), 5);
    EXPECT_EQ(gridTexts(*form->MSFlexGrid1[5], 1), (QStringList{"容易", "较易", "中等", "较难", "困难"}));
    EXPECT_EQ(form->MSFlexGrid1[5]->colWidth(0), 0);
}

TEST_F(Settings, DeleteAsksBothQuestionsFirst)
{
    // Cancel on the first question changes nothing.
    form->TreeView1->setCurrentItem(node({"人教版", "第一章"}));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        form->ShanChu();
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("删除 - 章"));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("确实要删除 章：人教版\\第一章\n\n此操作会同时删除题库中对应的题目"));
    }
    EXPECT_EQ(chapters().size(), 4);
    // OK, then Cancel: rows and node go, questions stay; the second question names the used question.
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Cancel};
        form->ShanChu();
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("是否同时删除题库中对应的题目\n其中 1 道题目已用于试卷或投影片。"));
    }
    EXPECT_EQ(chapters(), (QStringList{"人教版|第二章|2.1", "北师大版|第一章|1.1"}));
    EXPECT_EQ(questionIds(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(childTexts(node({"人教版"})), QStringList{"第二章"});
    // OK, OK on an edition.
    form->TreeView1->setCurrentItem(node({"北师大版"}));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        form->ShanChu();
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("是否同时删除题库中对应的题目"));
    }
    EXPECT_EQ(questionIds(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(topTexts(form->TreeView1), QStringList{"人教版"});
    // Delete all: OK/Cancel keeps the questions, OK/OK takes them too.
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Cancel};
        form->Command8_Click();
    }
    EXPECT_TRUE(chapters().isEmpty());
    EXPECT_EQ(questionIds().size(), 3);
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 0);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        form->Command8_Click();
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("是否同时删除题库中的题目\n其中 1 道题目已用于试卷或投影片。"));
    }
    EXPECT_TRUE(questionIds().isEmpty());
    // With nothing selected the node commands do nothing (no box is expected).
    ui::ScriptedMessageBoxes none;
    form->ShanChu();
    form->TianJia();
    form->XiuGai();
}

TEST_F(Settings, EntryDialogPresetsAndTheCascadeWaitsForActivation)
{
    // Add on an edition: editions offered, the node's text emptied, chapter list empty.
    FormZJWHTC add(ProgramBank(), form.get(), 1, {QStringLiteral("人教版")});
    EXPECT_EQ(add.Combo1[0]->count(), 2);
    EXPECT_EQ(add.Combo1[0]->currentText(), QString());
    EXPECT_EQ(add.Combo1[1]->count(), 0);
    add.Combo1[0]->setEditText(QStringLiteral("苏教版"));
    EXPECT_TRUE(add.SaveEdit());
    EXPECT_EQ(chapters().last(), QStringLiteral("苏教版||"));
    EXPECT_EQ(form->TreeView1->currentItem(), node({"苏教版"}));

    // Rename a chapter: presets; a pick before the first activation refills nothing.
    FormZJWHTC rename(ProgramBank(), form.get(), 2, {QStringLiteral("人教版"), QStringLiteral("第一章")});
    EXPECT_EQ(rename.NodeLevel, 1);
    EXPECT_EQ(rename.Combo1[0]->currentText(), QStringLiteral("人教版"));
    EXPECT_EQ(rename.Combo1[1]->currentText(), QStringLiteral("第一章"));
    rename.Combo1[0]->setCurrentIndex(0); // 北师大版
    rename.Combo1_Click(0);
    EXPECT_EQ(rename.Combo1[1]->currentText(), QStringLiteral("第一章"));
    EXPECT_EQ(rename.Combo1[1]->count(), 2);
    rename.Form_Activate();
    rename.Combo1_Click(0);
    EXPECT_EQ(rename.Combo1[1]->count(), 1);
    EXPECT_EQ(rename.Combo1[1]->currentText(), QString());
    rename.Combo1[1]->setCurrentIndex(0);
    rename.Combo1_Click(1);
    EXPECT_EQ(rename.Combo1[2]->count(), 1);
    // 确定 moves 人教版\第一章 under 北师大版, its questions too.
    EXPECT_TRUE(rename.SaveEdit());
    EXPECT_EQ(texts(QStringLiteral("select 教材版本 from timu order by 库编号")),
              (QStringList{"北师大版", "北师大版", "人教版", "北师大版"}));
    EXPECT_EQ(childTexts(node({"人教版"})), QStringList{"第二章"});
    EXPECT_EQ(form->TreeView1->currentItem(), node({"北师大版", "第一章"}));
}

TEST_F(Settings, ListGridEditsInPlaceMovesAndSaves)
{
    form->show();
    form->SSTab1->setCurrentIndex(6);
    ui::FlexGrid& g = *form->MSFlexGrid1[5];
    QApplication::processEvents();
    // The caption row makes no entry current; Up, Down and 删除 then do nothing.
    clickGridCell(g, 0, 1);
    EXPECT_EQ(form->SZRow[5], 0);
    form->CommandUP_Click();
    form->CommandDel_Click();
    EXPECT_EQ(g.rows(), 6);
    // A click opens the editor on the cell; typing goes straight into the grid.
    clickGridCell(g, 2, 1);
    EXPECT_EQ(form->SZRow[5], 2);
    EXPECT_FALSE(form->TextEdit[5]->isHidden());
    EXPECT_EQ(form->TextEdit[5]->text(), QStringLiteral("较易"));
    form->TextEdit[5]->setText(QStringLiteral("易"));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("易"));
    // Up twice: the second is on the first row and does nothing; the number travels with its text.
    const QString number = g.textMatrix(2, 0);
    form->CommandUP_Click();
    form->CommandUP_Click();
    EXPECT_EQ(form->SZRow[5], 1);
    EXPECT_EQ(g.textMatrix(1, 0), number);
    form->SZRow[5] = 5;
    form->CommandDown_Click();
    EXPECT_EQ(form->SZRow[5], 5);
    // An empty new entry stops the save with its row selected.
    form->CommandAdd_Click();
    EXPECT_EQ(form->SZRow[5], 6);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        form->CommandSave_Click();
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("第 6 行内容为空，请输入内容！"));
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
    }
    EXPECT_EQ(g.row(), 6);
    form->TextEdit[5]->setText(QStringLiteral("极难"));
    // Remove 困难 (row 5): asked once; the saved list shows new numbers.
    form->SZRow[5] = 5;
    form->CommandDel_Click();
    exec(QStringLiteral("insert into timu (库编号, 难度) values (10, '困难'), (11, '较易')"));
    exec(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values ('片', 10)"));
    {
        ui::ScriptedMessageBoxes boxes{Answer::Yes, Answer::Ok};
        form->CommandSave_Click();
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("修改提示"));
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("是否同时  删除   数据库的 题目 ？\n其中 1 道题目已用于试卷或投影片。"));
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("修改完毕！"));
    }
    EXPECT_EQ(texts(QStringLiteral("select 难度 from 难度 order by 编号")),
              (QStringList{"易", "容易", "中等", "较难", "极难"}));
    EXPECT_EQ(gridTexts(g, 0), texts(QStringLiteral("select 编号 from 难度 order by 编号")));
    EXPECT_EQ(texts(QStringLiteral("select 难度 from timu where 库编号>=10")), QStringList{"易"});
}

} // namespace
} // namespace quor::test

// The password prompts and quorshow's row selection.
#include "projection/FormPWD.h"
#include "projection/ModuleWord.h"
#include "projection/store/SettingsRecord.h"
#include "core/password/Password.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "projection/TypeText.h"
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;
using ui::Answer;

namespace {

// Stands for the stored hash: the prompt only ever sees a check.
FormPWD::Check expect(const QString& password, int* calls = nullptr)
{
    return [=](const QString& typed) {
        if (calls)
            ++*calls;
        return typed == password;
    };
}

void type(FormPWD& p, const QString& text)
{
    p.Text1->clear();
    test::typeText(p.Text1, text);
}

} // namespace

TEST(Prompts, LabelsAndFocus)
{
    bool flag = true;
    FormPWDOpen open(QStringLiteral("/d/课.QVTY"), expect(QStringLiteral("x")), flag);
    // Whatever an earlier document left: nothing is confirmed yet.
    EXPECT_FALSE(flag);
    EXPECT_EQ(open.windowTitle(), QStringLiteral("密码"));
    EXPECT_EQ(open.Label1->text(), QStringLiteral("请输入 打开文档 所需的密码.\n/d/课.QVTY"));
    EXPECT_EQ(open.Text1->echoMode(), QLineEdit::Password);
    bool f2 = false;
    FormPWDEdit edit(QStringLiteral("/d/a.QVTY"), expect(QStringLiteral("x")), f2);
    EXPECT_EQ(edit.Label1->text(), QStringLiteral("请输入 修改文档 所需的密码，否则以只读方式打开.\n/d/a.QVTY"));
}

TEST(Prompts, ConfirmCancelAndCloseBox)
{
    struct Case {
        const char* name;
        QStringList tries; // typed, then 确定 for each
        enum End { None, Cancel, CloseBox, Escape } end;
        bool flag;
        int wrongBoxes;
    };
    const QString pw = QStringLiteral("Abc 密码");
    const QList<Case> cases = {
        {"right", {pw}, Case::None, true, 0},
        {"wrong then right", {QStringLiteral("abc 密码"), QStringLiteral("Abc 密码 "), pw}, Case::None, true, 2},
        {"empty never matches", {QString()}, Case::Cancel, false, 1},
        {"wrong then cancel", {QStringLiteral("x")}, Case::Cancel, false, 1},
        {"right typed, close box", {}, Case::CloseBox, false, 0},
        {"escape", {}, Case::Escape, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = true;
        ui::ScriptedMessageBoxes boxes;
        for (int i = 0; i < c.wrongBoxes; ++i)
            boxes.answer(Answer::Ok);
        FormPWDOpen p(QStringLiteral("/d/a.QVTY"), expect(pw), flag);
        p.show();
        for (const QString& t : c.tries) {
            type(p, t);
            p.Command1->click();
        }
        if (c.end == Case::Cancel) {
            p.Command2->click();
        } else if (c.end == Case::CloseBox) {
            type(p, pw);
            p.close();
        } else if (c.end == Case::Escape) {
            type(p, pw);
            QTest::keyClick(p.Text1, Qt::Key_Escape);
        }
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(p.isVisible(), false);
        EXPECT_EQ(p.result(), c.flag ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_EQ(boxes.shown().size(), c.wrongBoxes);
        for (const ui::MessageBox& b : boxes.shown())
            EXPECT_EQ(b.text, QStringLiteral("密码错误！"));
    }
}

TEST(Prompts, EnterConfirmsAndAWrongTryStays)
{
    bool flag = false;
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    FormPWDEdit p(QStringLiteral("/d/a.QVTY"), expect(QStringLiteral("pw")), flag);
    p.show();
    type(p, QStringLiteral("PW"));
    QTest::keyClick(p.Text1, Qt::Key_Return);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(flag);
    // The typed text stays for another try.
    EXPECT_EQ(p.Text1->text(), QStringLiteral("PW"));
    type(p, QStringLiteral("pw"));
    QTest::keyClick(p.Text1, Qt::Key_Enter);
    EXPECT_TRUE(flag);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST(Prompts, StoredHashWithDoubleByteText)
{
    const QByteArray hash = password::hash(QStringLiteral("课堂ＡＢ"));
    bool flag = false;
    FormPWDOpen p(QStringLiteral("/d/a.QVTY"), [&](const QString& t) { return qvty::checkPassword(hash, t); }, flag);
    p.show();
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    type(p, QStringLiteral("课堂AB"));
    p.Command1->click();
    EXPECT_FALSE(flag);
    type(p, QStringLiteral("课堂ＡＢ"));
    p.Command1->click();
    EXPECT_TRUE(flag);
}

TEST(SelRowS, ClipsTheLastRowAndSkipsRowsPastTheEnd)
{
    ui::FlexGrid grid;
    grid.setRows(10);
    grid.setCols(6);
    int last = 99;
    SelRowS(grid, 3, last);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.col(), 0);
    EXPECT_EQ(grid.rowSel(), 9);
    EXPECT_EQ(grid.colSel(), 5);

    grid.setRow(1);
    grid.setRowSel(1);
    grid.setCol(2);
    grid.setColSel(2);
    for (auto [first, lastIn] : {std::pair{12, 15}, {0, 4}, {4, 0}}) {
        SCOPED_TRACE(first);
        int l = lastIn;
        SelRowS(grid, first, l);
        EXPECT_EQ(l, lastIn);
        EXPECT_EQ(grid.row(), 1);
        EXPECT_EQ(grid.rowSel(), 1);
        EXPECT_EQ(grid.colSel(), 2);
    }
}

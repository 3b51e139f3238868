/*
 * Checks the message boxes and the error handling that asks through them. Most tests put a
 * ScriptedMessageBoxes in place for the length of a scope: it gives its answers in order and
 * records each request, so the tests compare shown() instead of opening dialogs. The ErrorScope
 * tests let steps fail and follow what each answer does to the step, the rest of the body and the
 * result of run(). The dialog tests open real modal boxes, which block the caller, so a zero timer
 * set beforehand inspects and ends the box from inside its event loop. Lasting causes are
 * remembered for the whole run, so each test of them needs a text of its own.
 */
#include "platform/ui/MessageBoxes.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quor::ui;

TEST(MessageBoxes, TitleDefaultsToTheProgramsTitleAndBoxesAreRecorded)
{
    MessageBoxes::setDefaultTitle(QStringLiteral("quorbank"));
    // One answer for each box below, in order, and each must be a button that its box has.
    ScriptedMessageBoxes boxes{Answer::Ok, Answer::Yes, Answer::Cancel};
    EXPECT_EQ(MsgBox(QStringLiteral("成功")), Answer::Ok);
    EXPECT_EQ(question(QStringLiteral("删除？"), QStringLiteral("提示")), Answer::Yes);
    EXPECT_EQ(warning(QStringLiteral("无标题"), QStringLiteral(""), Buttons::OkCancel), Answer::Cancel);

    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("quorbank"));
    EXPECT_EQ(boxes.shown()[0].buttons, Buttons::Ok);
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.shown()[1].icon, Icon::Question);
    EXPECT_EQ(boxes.shown()[1].buttons, Buttons::YesNo);
    EXPECT_TRUE(boxes.shown()[2].title.isEmpty()); // an explicit empty title stays empty
    // No answer may be left over, which would mean that a box did not come.
    EXPECT_EQ(boxes.pending(), 0);
}

TEST(MessageBoxes, UnscriptedOrImpossibleAnswersFailInsteadOfBlocking)
{
    ScriptedMessageBoxes boxes;
    EXPECT_THROW(MsgBox(QStringLiteral("没人回答")), UnexpectedMessageBox);
    boxes.answer(Answer::Yes);
    EXPECT_THROW(MsgBox(QStringLiteral("只有确定"), Buttons::Ok), UnexpectedMessageBox);
    // Both requests are recorded although both threw: the box is noted before its answer is looked
    // for.
    EXPECT_EQ(boxes.shown().size(), 2);
}

TEST(MessageBoxes, ScriptRestoresThePreviousServiceWhenDone)
{
    ScriptedMessageBoxes outer{Answer::Ok};
    {
        // While inner exists it takes the boxes, and outer keeps its answer. Leaving the scope
        // puts outer back in service.
        ScriptedMessageBoxes inner{Answer::Ok};
        MsgBox(QStringLiteral("inner"));
        EXPECT_EQ(inner.shown().size(), 1);
    }
    MsgBox(QStringLiteral("outer"));
    ASSERT_EQ(outer.shown().size(), 1);
    EXPECT_EQ(outer.shown()[0].text, QStringLiteral("outer"));
}

TEST(ErrorScope, BoxTextTitleAndButtons)
{
    ScriptedMessageBoxes boxes{Answer::No};
    // The error is thrown outside any step, so the body as a whole is what the box asks about.
    ErrorScope::run(QStringLiteral("Public Sub CloseRS/Module1"), [] { throw quor::Error(QStringLiteral("对象已关闭")); });
    ASSERT_EQ(boxes.shown().size(), 1);
    const MessageBox& b = boxes.shown()[0];
    EXPECT_EQ(b.title, QStringLiteral("错误"));
    EXPECT_EQ(b.buttons, Buttons::YesNoCancel);
    // Prompt, then the error text with the name of the procedure, then one line of explanation for
    // each button.
    EXPECT_EQ(b.text, QStringLiteral("程序模块遇到错误，请选择处理方式：\n\n对象已关闭   - Public Sub CloseRS/Module1\n\n"
                                     "是：重试\n否：执行下一步操作\n取消：退出当前操作"));
}

// A step that failed because the office went away cannot be retried: its documents went with the office,
// and a retry would start a new one. Its box has no 是; 否 and 取消 keep their meaning.
TEST(ErrorScope, AGoneOfficeIsNeverOfferedARetry)
{
    const QString gone = QStringLiteral("新建文档失败：") + quor::office::kOfficeGoneText;
    const QString ordinary = QStringLiteral("对象已关闭");
    struct Case {
        std::function<void()> fail;
        QString description;
        Answer answer;
        bool retryOffered;
        int tries;  // how often the failing step ran
        bool after; // the next step ran
        bool done;  // run() returned true
    };
    // Only 是 runs the step a second time. 否 goes on to the next step with run() true, 取消 leaves
    // with run() false. An exception from the standard library is treated like an ordinary Error,
    // with what() as its text.
    const Case cases[] = {
        {[&] { throw quor::office::OfficeGone(gone); }, gone, Answer::No, false, 1, true, true},
        {[&] { throw quor::office::OfficeGone(gone); }, gone, Answer::Cancel, false, 1, false, false},
        {[&] { throw quor::Error(ordinary); }, ordinary, Answer::Yes, true, 2, true, true},
        {[&] { throw quor::Error(ordinary); }, ordinary, Answer::No, true, 1, true, true},
        {[&] { throw quor::Error(ordinary); }, ordinary, Answer::Cancel, true, 1, false, false},
        {[] { throw std::runtime_error("busy"); }, QStringLiteral("busy"), Answer::Yes, true, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString() + " " + std::to_string(int(c.answer)));
        // A single answer: a second box in the same case would throw UnexpectedMessageBox.
        ScriptedMessageBoxes boxes{c.answer};
        int tries = 0;
        bool after = false;
        const bool done = ErrorScope::run(QStringLiteral("Public Sub X/M"), [&](ErrorScope& s) {
            s.step([&] {
                // Fails on the first try only, so a retry passes and tries ends at 2.
                if (++tries == 1)
                    c.fail();
            });
            s.step([&] { after = true; });
        });
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(done, c.done);
        ASSERT_EQ(boxes.shown().size(), 1);
        const MessageBox& b = boxes.shown()[0];
        // Without a retry both the button and its line of explanation are missing.
        EXPECT_EQ(b.buttons, c.retryOffered ? Buttons::YesNoCancel : Buttons::NoCancel);
        EXPECT_EQ(b.text,
                  QStringLiteral("程序模块遇到错误，请选择处理方式：\n\n") + c.description
                      + QStringLiteral("   - Public Sub X/M\n\n")
                      + (c.retryOffered ? QStringLiteral("是：重试\n") : QString())
                      + QStringLiteral("否：执行下一步操作\n取消：退出当前操作"));
    }

    // 是 is no answer to the gone office's box.
    ScriptedMessageBoxes boxes{Answer::Yes};
    // The exception of the scripted boxes has to come out of run(), not be handled there as
    // another error.
    EXPECT_THROW(ErrorScope::run(QStringLiteral("Public Sub X/M"), [&] { throw quor::office::OfficeGone(gone); }),
                 UnexpectedMessageBox);
}

TEST(ErrorScope, YesRetriesTheFailingStep)
{
    ScriptedMessageBoxes boxes{Answer::Yes, Answer::Yes};
    int tries = 0, after = 0;
    const bool done = ErrorScope::run(QStringLiteral("Public Sub X/M"), [&](ErrorScope& s) {
        // step() is true once its body has gone through, even after retries: two failures, two
        // times 是, success on the third try.
        EXPECT_TRUE(s.step([&] {
            if (++tries < 3)
                throw std::runtime_error("busy");
        }));
        s.step([&] { ++after; });
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(tries, 3);
    // The retry repeats the failing step alone; the step after it runs once.
    EXPECT_EQ(after, 1);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("busy   - Public Sub X/M")));
}

TEST(ErrorScope, NoSkipsTheStepAndGoesOn)
{
    ScriptedMessageBoxes boxes{Answer::No};
    int value = 7, after = 0;
    const bool done = ErrorScope::run(QStringLiteral("Public Sub X/M"), [&](ErrorScope& s) {
        // A skipped step gives false, but the procedure goes on and still counts as done.
        EXPECT_FALSE(s.step([&] {
            throw quor::Error(QStringLiteral("坏"));
            value = 0;
        }));
        s.step([&] { ++after; });
    });
    EXPECT_TRUE(done);
    // The throw left the step before the assignment, so the old value stands.
    EXPECT_EQ(value, 7);
    EXPECT_EQ(after, 1);
}

// A missing part of the office is said in the first box, without 是; every later failure of it leaves its
// procedure without a box, while other errors keep theirs.
TEST(ErrorScope, ALastingCauseIsSaidOnce)
{
    // The text is what must be unique: if another test had already told the same cause, the first
    // box here would not come.
    const QString text = QStringLiteral("办公软件缺少某个组件（本测试独有）");
    ScriptedMessageBoxes boxes{Answer::No, Answer::No};
    int after = 0;
    // In the first round the box is answered 否, the step is skipped and the body goes on. In the
    // second and third there is no box and the body is left at the step, as after 取消; so after
    // stays 1.
    for (int i = 0; i < 3; ++i) {
        const bool done = ErrorScope::run(QStringLiteral("Public Sub X/M"), [&](ErrorScope& s) {
            s.step([&] { throw quor::office::OfficeLacks(text); });
            ++after;
        });
        EXPECT_EQ(done, i == 0);
    }
    EXPECT_EQ(after, 1);
    ErrorScope::run(QStringLiteral("Public Sub X/M"), [&] { throw quor::Error(QStringLiteral("坏")); });
    ASSERT_EQ(boxes.shown().size(), 2);
    // The third argument says whether a retry is offered; false leaves out the line for 是.
    EXPECT_EQ(boxes.shown()[0].text, ErrorScope::boxText(text, QStringLiteral("Public Sub X/M"), false));
    EXPECT_EQ(boxes.shown()[1].text, ErrorScope::boxText(QStringLiteral("坏"), QStringLiteral("Public Sub X/M")));
}

// A window's own box: an ordinary error each time, in the window's words; a lasting cause once in the run,
// after which the common error box leaves its procedure without a box either.
TEST(ErrorScope, AWindowsOwnBoxSaysALastingCauseOnce)
{
    const quor::Error plain(QStringLiteral("坏"));
    const quor::office::OfficeLacks lacks(QStringLiteral("办公软件缺少另一个组件（本测试独有）"));
    ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok, Answer::Ok};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(tellError(plain, QStringLiteral("打开文件出错！\n") + plain.text(), Buttons::Ok, Icon::Critical,
                              QStringLiteral("导入")));
        // tellError() returns whether it showed a box: each time for the ordinary error, only in
        // the first round for the lasting cause.
        EXPECT_EQ(tellError(lacks), i == 0);
    }
    // The cause was already told by tellError(), so run() ends with false and asks nothing; the
    // count of three boxes below confirms it.
    EXPECT_FALSE(ErrorScope::run(QStringLiteral("Public Sub X/M"), [&] { throw lacks; }));
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("打开文件出错！\n坏"));
    EXPECT_EQ(boxes.shown()[0].icon, Icon::Critical);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("导入"));
    EXPECT_EQ(boxes.shown()[1].text, lacks.text());
    EXPECT_EQ(boxes.shown()[2].text, boxes.shown()[0].text);
}

TEST(ErrorScope, RunThroughIsTrueOnlyWhenTheBodyWentThrough)
{
    struct Case {
        QList<Answer> answers;
        bool expected;
    };
    // Unlike run(), runThrough() gives false after 否 too, because the body was not completed.
    const Case cases[] = {{{}, true}, {{Answer::Yes}, true}, {{Answer::No}, false}, {{Answer::Cancel}, false}};
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        for (const Answer a : c.answers)
            boxes.answer(a);
        int tries = 0;
        const bool done = ErrorScope::runThrough(QStringLiteral("Public Sub X/M"), [&] {
            // The body fails once for each scripted answer, so every answer is used and none is
            // missing: with one answer the first try throws and a second would pass.
            if (++tries <= c.answers.size())
                throw std::runtime_error("busy");
        });
        EXPECT_EQ(done, c.expected) << c.answers.size();
        EXPECT_EQ(boxes.shown().size(), c.answers.size());
    }
}

TEST(ErrorScope, CancelLeavesOnlyTheInnermostProcedure)
{
    ScriptedMessageBoxes boxes{Answer::Cancel};
    int innerAfter = 0, outerAfter = 0;
    // Starts as true so that the false expected below can only come from the inner run().
    bool innerDone = true;
    const bool outerDone = ErrorScope::run(QStringLiteral("Public Sub Outer/M"), [&](ErrorScope& s) {
        s.step([&] {
            // 取消 ends this run() with false but throws nothing further, so the outer step sees a
            // normal return and the outer procedure goes on.
            innerDone = ErrorScope::run(QStringLiteral("Public Sub Inner/M"), [&](ErrorScope& in) {
                in.step([] { throw std::runtime_error("x"); });
                ++innerAfter; // plain code after a cancelled step does not run
                in.step([&] { ++innerAfter; });
            });
        });
        ++outerAfter;
    });
    EXPECT_FALSE(innerDone);
    EXPECT_TRUE(outerDone);
    EXPECT_EQ(innerAfter, 0);
    EXPECT_EQ(outerAfter, 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub Inner/M")));
}

TEST(ErrorScope, AnUnscriptedBoxInsideAStepIsNotTakenForAnError)
{
    ScriptedMessageBoxes boxes;
    EXPECT_THROW(ErrorScope::run(QStringLiteral("Public Sub X/M"), [] { MsgBox(QStringLiteral("?")); }),
                 UnexpectedMessageBox);
    // Handled as an ordinary error, the exception would have brought up a second box.
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST(MessageBoxes, RealDialogShowsChineseButtonsAndReturnsThePressedOne)
{
    // The captions are listed in sorted order, since the order of the buttons on screen depends on
    // the platform's style.
    const std::pair<Buttons, QStringList> cases[] = {
        {Buttons::YesNoCancel, {QStringLiteral("取消"), QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}},
        {Buttons::SaveDiscardCancel,
         {QStringLiteral("不保存(&N)"), QStringLiteral("保存(&S)"), QStringLiteral("取消")}},
        {Buttons::NoCancel, {QStringLiteral("取消"), QStringLiteral("否(&N)")}},
    };
    for (const auto& [buttons, expected] : cases) {
        SCOPED_TRACE(expected.join(' ').toStdString());
        QStringList captions;
        // Queued before MsgBox() and run by the dialog's own event loop, since MsgBox() does not
        // return until the box is closed.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Another modal window has to be closed here, or the test would wait in it for good.
            if (!box) {
                ADD_FAILURE() << "no message box on screen";
                if (modal)
                    modal->close();
                return;
            }
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            // Every set of buttons has a No; in the save box it is the one labelled 不保存.
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(MsgBox(QStringLiteral("继续？"), buttons, Icon::Question, QStringLiteral("提示")), Answer::No);
        captions.sort();
        EXPECT_EQ(captions, expected);
    }
}

// A short text under a short title: the box leaves its title whole beside a title bar's icon and three
// buttons (about 150 pixels under openbox), where it was once cut to "qu… w".
TEST(MessageBoxes, AShortBoxIsWideEnoughForItsTitle)
{
    const QString title = QStringLiteral("quorshow");
    int width = 0;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no message box on screen";
            return;
        }
        // The width has to be read while the box is open; closing it lets MsgBox() return without
        // a button being pressed.
        width = modal->width();
        modal->close();
    });
    MsgBox(QStringLiteral("输入打开密码错误！"), Buttons::Ok, Icon::None, title);
    // Measured in bold, which gives a wider title than the plain font would.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 150);
}

TEST(MessageBoxes, ALongTextScrollsInADialogWithOneButton)
{
    QString text = QStringLiteral("下列题目相似度极高，可能是重题 \n\n");
    for (int i = 1; i <= 600; ++i)
        text += QStringLiteral("第 1 大题第%1 小题（库编号%1）  与  第 1 大题第%2 小题（库编号%2）\n").arg(i).arg(i + 1);
    {
        // The scripted service lasts for this block only, so that the textBox() call further down
        // opens a real dialog.
        ScriptedMessageBoxes boxes{Answer::Ok};
        EXPECT_EQ(textBox(text), Answer::Ok);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].scrolling);
        EXPECT_EQ(boxes.shown()[0].text, text);
        EXPECT_EQ(boxes.shown()[0].buttons, Buttons::Ok);
    }
    QString shownText;
    QStringList captions;
    int scrollRange = 0, dialogHeight = 0, screenHeight = 0;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* field = modal ? modal->findChild<QPlainTextEdit*>() : nullptr;
        // As in the button test, a wrong dialog is reported and closed so that textBox() can
        // return.
        if (!field) {
            ADD_FAILURE() << "no text field on screen";
            if (modal)
                modal->close();
            return;
        }
        shownText = field->toPlainText();
        // A maximum above 0 means that the text is longer than the field can show at once.
        scrollRange = field->verticalScrollBar()->maximum();
        // Taken with the window frame, so that the whole window has to fit the free area of the
        // screen, not only its contents.
        dialogHeight = modal->frameGeometry().height();
        screenHeight = modal->screen()->availableGeometry().height();
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            captions << b->text();
        modal->findChild<QPushButton*>()->click();
    });
    EXPECT_EQ(textBox(text, QStringLiteral("提示")), Answer::Ok);
    EXPECT_EQ(shownText, text);
    EXPECT_GT(scrollRange, 0) << "the text does not scroll";
    EXPECT_LE(dialogHeight, screenHeight);
    EXPECT_EQ(captions, QStringList{QStringLiteral("确定")});
}

// Closing the main window while the teacher's document with inserted questions is unsaved.
#include "browse/Formmain.h"

#include "core/bank/MdlMakePaper.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quor;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

class Closing : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        w.show();
        w.DocInsert = office::WordDoc::createVisible();
        w.DocInsert.setText(QStringLiteral("老师的文档"));
        UserDocUnsaved = true;
    }
    void TearDown() override
    {
        UserDocUnsaved = false;
        if (!w.DocInsert.isNull())
            w.DocInsert.close();
    }

    ui::ScriptedMessageBoxes boxes;
    Formmain w{false};
};

TEST_F(Closing, CancelAtTheUnsavedQuestionKeepsTheProgramAndTheDocument)
{
    boxes.answer(Answer::Cancel);
    w.close();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("插入Word中的题目尚未保存，是否保存？"));
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(w.DocInsert.answers());
    EXPECT_EQ(w.DocInsert.text().trimmed(), QStringLiteral("老师的文档"));
    EXPECT_TRUE(UserDocUnsaved);
}

TEST_F(Closing, SaveAsAddsTheDocSuffixToANameTypedWithoutIt)
{
    EXPECT_EQ(Formmain::WithDocSuffix(QStringLiteral("/a/卷子")), QStringLiteral("/a/卷子.doc"));
    EXPECT_EQ(Formmain::WithDocSuffix(QStringLiteral("/a/卷子.DOC")), QStringLiteral("/a/卷子.DOC"));
    EXPECT_EQ(Formmain::WithDocSuffix(QString()), QString());

    QTemporaryDir dir;
    boxes.answer(Answer::Ok);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog shown";
            return;
        }
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.filePath(QStringLiteral("卷子")));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(w.ExitWord());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("卷子.doc"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("卷子"))));
}

} // namespace

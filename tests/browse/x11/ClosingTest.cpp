// Closing the main window while documents the program made are on screen unsaved: the inserted
// questions, an export, a document the teacher saved once and edited again.
#include "browse/Formmain.h"

#include "core/bank/MdlMakePaper.h"
#include "core/windows/FileChooser.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// The teacher's answer to each save dialog: a file in dir named after the document the dialog names
// (the export "期中试卷", else the inserted questions), typed without ".doc"; "" cancels.
class TeacherChooser : public FileChooser {
public:
    explicit TeacherChooser(const QString& dir, bool cancel = false) : m_dir(dir), m_cancel(cancel)
    {
        m_previous = install(this);
    }
    ~TeacherChooser() override { install(m_previous); }
    QString choose(const FileRequest& r) override
    {
        requests << r;
        if (m_cancel)
            return {};
        return m_dir + (r.title.contains(QStringLiteral("期中试卷")) ? QStringLiteral("/试卷") : QStringLiteral("/题目"));
    }
    QList<FileRequest> requests;

private:
    QString m_dir;
    bool m_cancel;
    FileChooser* m_previous = nullptr;
};

// The text of a Word file, read from a copy: the office would hand back a document it has open on the file.
QString textOf(const QString& path)
{
    QTemporaryDir copies;
    const QString copy = copies.filePath(QStringLiteral("copy.doc"));
    if (!QFile::copy(path, copy))
        return QStringLiteral("<no file>");
    office::WordDoc d = office::WordDoc::open(copy);
    const QString text = d.text().trimmed();
    d.close();
    return text;
}

bool isWord97(const QString& path) { return test::fileBytes(path).startsWith("\xD0\xCF\x11\xE0"); }

class Closing : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        w.show();
        w.DocInsert = office::WordDoc::createVisible();
        w.DocInsert.setText(QStringLiteral("老师的文档"));
        UserDocUnsaved = true;
        exported = office::WordDoc::createVisible();
        exported.setTitle(QStringLiteral("期中试卷"));
        exported.setText(QStringLiteral("导出的试卷"));
        // Saved once by the teacher, then edited: it goes back into its own file.
        own = office::WordDoc::createVisible();
        own.setText(QStringLiteral("第一稿"));
        ownFile = dir.filePath(QStringLiteral("教案.doc"));
        own.saveAsWord97(ownFile);
        own.setText(QStringLiteral("第二稿"));
        // Not asked about: saved and unchanged, or never on screen.
        saved = office::WordDoc::createVisible();
        saved.setText(QStringLiteral("已保存"));
        saved.saveAsWord97(dir.filePath(QStringLiteral("已保存.doc")));
        hidden = office::WordDoc::createHidden();
        hidden.setText(QStringLiteral("后台"));
    }
    void TearDown() override
    {
        UserDocUnsaved = false;
        for (office::WordDoc* d : {&w.DocInsert, &exported, &own, &saved, &hidden})
            d->close();
    }

    // The names the close question lists, sorted.
    QStringList named() const
    {
        if (boxes.shown().isEmpty())
            return {};
        QStringList names = boxes.shown()[0].text.section(QStringLiteral("\n\n"), 1).split(QLatin1Char('\n'));
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    ui::ScriptedMessageBoxes boxes;
    Formmain w{ProgramBank(), ProgramPaper(), false};
    office::WordDoc exported, own, saved, hidden;
    QString ownFile;
};

TEST_F(Closing, OneQuestionNamesEveryUnsavedDocumentAndCancelKeepsThemAll)
{
    boxes.answer(Answer::Cancel);
    w.close();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(ui::kUnsavedDocuments + QStringLiteral("\n\n")));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("文件未保存"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::SaveDiscardCancel);
    QStringList expected{QStringLiteral("插入Word中的题目（") + w.DocInsert.title() + QStringLiteral("）"),
                         QStringLiteral("期中试卷"), QStringLiteral("教案.doc")};
    expected.sort();
    EXPECT_EQ(named(), expected);

    EXPECT_TRUE(w.isVisible());
    for (const office::WordDoc* d : {&w.DocInsert, &exported, &own}) {
        ASSERT_TRUE(d->answers());
        EXPECT_TRUE(d->isModified());
    }
    EXPECT_EQ(w.DocInsert.text().trimmed(), QStringLiteral("老师的文档"));
    EXPECT_EQ(exported.text().trimmed(), QStringLiteral("导出的试卷"));
}

TEST_F(Closing, SaveKeepsEachAsWord97AskingWhereOnlyForOnesNeverSaved)
{
    boxes.answer(Answer::Yes);
    TeacherChooser chooser(dir.path());
    EXPECT_TRUE(w.ExitWord());

    // The two never saved are asked for, each dialog naming its document; ".doc" is added.
    ASSERT_EQ(chooser.requests.size(), 2);
    QStringList titles;
    for (const FileRequest& r : chooser.requests) {
        EXPECT_EQ(r.kind, FileRequest::Save);
        titles << r.title;
    }
    titles.sort();
    EXPECT_TRUE(titles[0].contains(QStringLiteral("插入Word中的题目"))) << titles[0].toStdString();
    EXPECT_TRUE(titles[1].contains(QStringLiteral("期中试卷"))) << titles[1].toStdString();
    const QString questions = dir.filePath(QStringLiteral("题目.doc"));
    const QString paper = dir.filePath(QStringLiteral("试卷.doc"));
    for (const QString& path : {questions, paper, ownFile})
        EXPECT_TRUE(isWord97(path)) << path.toStdString();
    EXPECT_EQ(textOf(questions), QStringLiteral("老师的文档"));
    EXPECT_EQ(textOf(paper), QStringLiteral("导出的试卷"));
    EXPECT_EQ(textOf(ownFile), QStringLiteral("第二稿"));
    // Each was built under a temporary name and renamed over its place: nothing is left beside them.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(exported.isModified());
    EXPECT_FALSE(own.isModified());
}

TEST_F(Closing, DiscardEndsWithoutSavingAnything)
{
    boxes.answer(Answer::No);
    TeacherChooser chooser(dir.path());
    EXPECT_TRUE(w.ExitWord());
    EXPECT_TRUE(chooser.requests.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("题目.doc"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("试卷.doc"))));
    EXPECT_EQ(textOf(ownFile), QStringLiteral("第一稿"));
}

TEST_F(Closing, ACancelledSaveDialogKeepsTheProgramAndTheDocuments)
{
    boxes.answer(Answer::Yes);
    TeacherChooser chooser(dir.path(), true);
    EXPECT_FALSE(w.ExitWord());
    EXPECT_EQ(chooser.requests.size(), 1);
    ASSERT_TRUE(w.DocInsert.answers());
    EXPECT_TRUE(exported.answers());
    EXPECT_TRUE(exported.isModified());
}

TEST_F(Closing, NothingUnsavedEndsWithoutAQuestion)
{
    for (office::WordDoc* d : {&w.DocInsert, &exported, &own})
        d->close();
    EXPECT_TRUE(w.ExitWord());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Closing, SaveAsAddsTheDocSuffixToANameTypedWithoutIt)
{
    EXPECT_EQ(Formmain::WithDocSuffix(QStringLiteral("/a/卷子")), QStringLiteral("/a/卷子.doc"));
    EXPECT_EQ(Formmain::WithDocSuffix(QStringLiteral("/a/卷子.DOC")), QStringLiteral("/a/卷子.DOC"));
    EXPECT_EQ(Formmain::WithDocSuffix(QString()), QString());
}

} // namespace

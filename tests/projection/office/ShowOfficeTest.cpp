// Question documents between the office and a projection document, and keeping the office alive.
#include "support/OfficeTestEnv.h"
#include "projection/ModuleWord.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;

namespace {

// The initializer runs before main, so the environment is registered before the first test starts.
const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives empty bytes, so the comparison with the saved document
    // fails instead of passing unnoticed.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

} // namespace

TEST(ShowOffice, SaveDocTwiceThenGetDoc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.QVTY"));
    ASSERT_TRUE(qvty::createDocument(path, qvty::SettingsRecord(), os::appDir() + qvty::kTemplateFile));
    // Answers the password prompt in place of a user. The hook is global, so it is cleared as soon
    // as the database is open.
    AskPassword = [](PwdPrompt, const QString&, const QByteArray&) { return true; };
    ASSERT_TRUE(OpenDB(path));
    AskPassword = nullptr;

    office::WordDoc doc = office::WordDoc::createHidden();
    // The second text adds a paragraph to the first. Its last section, after the final \r, is new,
    // so finding it in the saved text shows that the second save took the current content.
    const QStringList texts = {QStringLiteral("第一题\r甲"), QStringLiteral("第一题\r甲\r乙：改过")};
    // Zero means not stored yet: the first pass appends the question, the second updates the same
    // row.
    qint64 id = 0;
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        doc.setText(t);
        QString text;
        const QByteArray bytes = SaveDoc(doc, text);
        // A whole Word 97 file each time, although the document stays open in the office.
        EXPECT_TRUE(bytes.startsWith(kOleMagic));
        EXPECT_EQ(text, doc.text());
        EXPECT_TRUE(text.contains(t.section(u'\r', -1)));
        qvty::QuestionFields f;
        f.tmbin = bytes;
        f.tmwb = text;
        if (id == 0)
            id = DocCn->appendQuestion(f);
        else
            DocCn->updateQuestion(id, f);

        QString got;
        ASSERT_TRUE(GetDoc(id, qvty::Blob::Question, got));
        EXPECT_EQ(fileBytes(got), bytes);
        office::WordDoc back = office::WordDoc::open(got);
        EXPECT_EQ(back.text(), text);
        // Closed before the file is removed, so that the office no longer holds it.
        back.close();
        QFile::remove(got);
    }
    // The office keeps no temporary copy open: the private folder holds nothing of these saves.
    EXPECT_TRUE(QDir(os::privateTempDir()).entryList({QStringLiteral("*.doc")}, QDir::Files).isEmpty());

    // An empty column makes no file.
    QString none;
    // Only tmbin and tmwb were filled, so the answer column is empty. GetDoc still hands back the
    // path it would have used, but returns false.
    EXPECT_FALSE(GetDoc(id, qvty::Blob::Answer, none));
    EXPECT_FALSE(none.isEmpty());
    EXPECT_FALSE(QFile::exists(none));
    doc.close();
    // DocCn outlives the test, so the database is released while its temporary folder still
    // exists.
    DocCn.reset();
}

TEST(ShowOffice, CheckWordKeepsALiveOfficeAndReplacesADeadOne)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    CheckWord();
    ASSERT_TRUE(app.answers());
    // The generation tells one office process from the next: unchanged means the same one was
    // kept, higher means it was replaced.
    const quint64 generation = app.generation();
    CheckWord();
    EXPECT_EQ(app.generation(), generation);
    test::killTestOffice();
    CheckWord();
    EXPECT_TRUE(app.answers());
    EXPECT_GT(app.generation(), generation);
}

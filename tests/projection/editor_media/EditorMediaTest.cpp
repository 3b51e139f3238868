// The editor's media commands against a real document: what is stored, what is refused, what is shown.
#include "projection/EditorMedia.h"

#include "platform/ui/MessageBoxes.h"
#include "projection/MediaPlay.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;
using qvty::Blob;
using qvty::Side;

namespace {

// Each test starts with its own document built from the template and holding one stored question,
// so row 1 and id1 name the same question. dir is declared before doc because members are
// destroyed in reverse order: the document goes first, then the folder its file lives in.
class EditorMediaTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    qvty::Document doc;
    qint64 id1 = 0;

    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("m.QVTY"));
        const QString tpl = QDir(qEnvironmentVariable("QUOR_DATA_DIR")).filePath(qvty::kTemplateFile);
        ASSERT_TRUE(qvty::createDocument(path, {}, tpl));
        doc.openReadOnly(path);
        // The document is opened read-only and then switched to writable. The read-only test
        // closes it and repeats just the first of these two steps.
        doc.reopenWritable();
        qvty::QuestionFields f;
        f.tmwb = QStringLiteral("q1");
        id1 = doc.appendQuestion(f);
    }

    // Writes a file into the test's folder and returns its full path. The QFile closes as the
    // function returns, so the bytes are on disk before the caller uses the path. EXPECT stands
    // here because ASSERT cannot be used in a function that returns a value.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }

    // A chooser that returns path and counts its calls.
    MediaFileChooser chooser(const QString& path, int* calls)
    {
        // path is captured by value, but calls is a pointer, so the counter must outlive the
        // chooser.
        return [path, calls](QWidget*, const QString& filter) {
            EXPECT_EQ(filter, kMediaFilter);
            ++*calls;
            return path;
        };
    }
};

TEST(EditorMediaType, TypeIsTheTextAfterTheNamesLastDot)
{
    // Letter case is kept ("SWF" stays "SWF"). A dot in a folder name does not count, so
    // "/home/t.v1/clip" has no type, and a trailing dot gives an empty type too.
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/home/t/a.b.mp3", "mp3"}, {"/home/t/Clip.SWF", "SWF"}, {"/home/t.v1/clip", ""},
        {"/home/t/clip.", ""},      {"clip.Wav", "Wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaTypeOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.type)) << c.path;
}

TEST_F(EditorMediaTest, AddStoresTheFileAndASecondAddReplacesIt)
{
    int calls = 0;
    // The braces hold the row number, the question's id and the callable that stores an unsaved
    // question. It is empty here because id1 is already stored.
    ASSERT_TRUE(AddMedia(doc, {1, id1, {}}, Side::Question, chooser(file("a.b.MP3", "first"), &calls), nullptr));
    ASSERT_TRUE(AddMedia(doc, {1, id1, {}}, Side::Question, chooser(file("c.wav", "second!"), &calls), nullptr));
    ASSERT_TRUE(AddMedia(doc, {1, id1, {}}, Side::Answer, chooser(file("p.png", "pic"), &calls), nullptr));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(doc.blob(id1, Blob::QuestionMedia), QByteArray("second!"));
    EXPECT_EQ(doc.blob(id1, Blob::AnswerMedia), QByteArray("pic"));
    const qvty::MediaInfo m = MediaState(doc, id1);
    // The type follows the replacing file: "wav" from c.wav, with nothing left of the first file's
    // MP3.
    EXPECT_EQ(m.questionType, QStringLiteral("wav"));
    EXPECT_EQ(m.answerType, QStringLiteral("png"));
}

TEST_F(EditorMediaTest, NothingIsStoredWithoutQuestionOnCancelOrForARefusedType)
{
    // All cases run on the same document and question, so a file stored by mistake in one case
    // would also show up in the type check of the later ones.
    const struct {
        const char* name;   // file offered by the chooser ("" = cancel)
        int xh;
        int boxes;          // message boxes expected
        bool chooserAsked;
    } cases[] = {
        {"a.mp3", 0, 1, false}, // no current question
        {"", 1, 0, true},       // cancelled
        {"run.exe", 1, 1, true},
        {"noext", 1, 1, true},
        {"movie.swf", 1, 1, true},
    };
    for (const auto& c : cases) {
        ui::ScriptedMessageBoxes boxes;
        // One answer is scripted for each box a case expects; the size check below then compares
        // that number with the boxes really shown.
        for (int i = 0; i < c.boxes; ++i)
            boxes.answer(ui::Answer::Ok);
        int calls = 0;
        // The empty name starts with the terminating zero, so the test is false and the chooser
        // returns a null QString, which stands for a cancelled dialog.
        const QString path = *c.name ? file(QString::fromUtf8(c.name), "x") : QString();
        EXPECT_FALSE(AddMedia(doc, {c.xh, id1, {}}, Side::Question, chooser(path, &calls), nullptr)) << c.name;
        // Row number 0 is refused before the chooser is asked, even though a valid id1 is passed
        // along with it.
        EXPECT_EQ(calls, c.chooserAsked ? 1 : 0) << c.name;
        EXPECT_EQ(boxes.shown().size(), c.boxes) << c.name;
        if (c.xh == 0) {
            // value(0) gives a default entry when the list is empty, so a missing box fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(boxes.shown().value(0).text, kAddMediaNoQuestion);
        }
        EXPECT_TRUE(MediaState(doc, id1).questionType.isEmpty()) << c.name;
    }
}

TEST_F(EditorMediaTest, AnUnsavedQuestionIsStoredFirstOnlyWhenTheFileIsTaken)
{
    int stores = 0;
    qint64 newId = 0;
    // Counts its calls and keeps the new id in newId, so the test can tell both whether and as
    // what the question was stored.
    auto storeFirst = [&] {
        ++stores;
        qvty::QuestionFields f;
        f.tmwb = QStringLiteral("q2");
        return newId = doc.appendQuestion(f);
    };
    int calls = 0;
    {
        // An unreadable file: the question is not stored either.
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        // The path names a file that was not created. The chooser returns it, reading fails, and
        // stores must still be 0: the file is read before the question is stored.
        EXPECT_FALSE(AddMedia(doc, {2, 0, storeFirst}, Side::Answer,
                              chooser(dir.filePath(QStringLiteral("gone.mp3")), &calls), nullptr));
        EXPECT_EQ(stores, 0);
    }
    ASSERT_TRUE(AddMedia(doc, {2, 0, storeFirst}, Side::Answer, chooser(file("s.ogg", "snd"), &calls), nullptr));
    EXPECT_EQ(stores, 1);
    // The fixture's question is row 1, so the one appended by storeFirst becomes row 2, and the
    // sound must sit under that new id.
    EXPECT_EQ(doc.idOfXh(2), newId);
    EXPECT_EQ(doc.blob(newId, Blob::AnswerMedia), QByteArray("snd"));

    // A store that fails (its reason already shown) adds nothing.
    EXPECT_FALSE(AddMedia(doc, {3, 0, [] { return qint64(0); }}, Side::Question, chooser(file("t.mp3", "t"), &calls),
                          nullptr));
    // Two questions remain, id1 and q2; the id 0 returned by the failing store must not lead to a
    // third.
    EXPECT_EQ(doc.questionCount(), 2);
}

TEST_F(EditorMediaTest, RemoveEmptiesOneSlotAndLeavesTheOther)
{
    int calls = 0;
    ASSERT_TRUE(AddMedia(doc, {1, id1, {}}, Side::Question, chooser(file("a.mp3", "a"), &calls), nullptr));
    ASSERT_TRUE(AddMedia(doc, {1, id1, {}}, Side::Answer, chooser(file("b.mp3", "b"), &calls), nullptr));
    EXPECT_TRUE(RemoveMedia(doc, {1, id1, {}}, Side::Question, nullptr));
    EXPECT_EQ(MediaState(doc, id1).questionType, QString());
    EXPECT_EQ(MediaState(doc, id1).answerType, QStringLiteral("mp3"));
    EXPECT_TRUE(doc.blob(id1, Blob::QuestionMedia).isEmpty());
    // Removing from an empty slot is no error.
    EXPECT_TRUE(RemoveMedia(doc, {1, id1, {}}, Side::Question, nullptr));
    // A row that lives only in the list has nothing to remove.
    EXPECT_FALSE(RemoveMedia(doc, {2, 0, {}}, Side::Answer, nullptr));

    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    EXPECT_FALSE(RemoveMedia(doc, {0, 0, {}}, Side::Answer, nullptr));
    // ASSERT rather than EXPECT, because the next line indexes the first box.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kRemoveMediaNoQuestion);
    EXPECT_EQ(MediaState(doc, id1).answerType, QStringLiteral("mp3"));
}

TEST_F(EditorMediaTest, AReadOnlyDocumentRefusesWithTheStoresMessage)
{
    // The path is taken while the document is still open, so reopening does not depend on what
    // path() returns after close().
    const QString path = doc.path();
    doc.close();
    doc.openReadOnly(path);
    int calls = 0;
    // One Ok for each of the two refused commands, adding and removing.
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
    EXPECT_FALSE(AddMedia(doc, {1, id1, {}}, Side::Question, chooser(file("a.mp3", "a"), &calls), nullptr));
    EXPECT_FALSE(RemoveMedia(doc, {1, id1, {}}, Side::Question, nullptr));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, qvty::kReadOnlyText);
    EXPECT_TRUE(MediaState(doc, id1).questionType.isEmpty());
}

} // namespace

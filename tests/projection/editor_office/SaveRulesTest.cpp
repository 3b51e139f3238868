// The editor's save rules on hidden documents: each case stored, then shown again as the editor would.
#include "projection/EditorQuestion.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Paths.h"
#include "support/OfficeTestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;

namespace {

// The initializer runs before main, so the environment is set up for registration before any test
// starts.
const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

// Drops Word's paragraph marks (carriage return) and cell end marks (character 7), so text read
// from a document can be compared with a plain literal. The parameter is taken by value because
// remove() changes the string in place.
QString plain(QString wordText)
{
    return wordText.remove(QLatin1Char('\r')).remove(QChar(0x07));
}

// ti and da stand for the editor's question and answer panes. They are created with the fixture
// object, before SetUp runs, and TearDown closes them even when a test stops at a failed ASSERT.
class SaveRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("rules.QVTY"));
        ASSERT_TRUE(qvty::createDocument(path, {}, os::appDir() + qvty::kTemplateFile));
        doc.openReadOnly(path);
        doc.reopenWritable();
    }
    void TearDown() override
    {
        // The list holds pointers, so close() acts on the fixture's own two documents and not on
        // copies.
        for (office::WordDoc* d : {&ti, &da})
            d->close();
    }
    // A stored question whose answer is a Word document holding text.
    qint64 storedWithAnswerDocument(const QString& text)
    {
        office::WordDoc a = office::WordDoc::createHidden();
        a.setText(text);
        QString t;
        qvty::QuestionFields f;
        f.tmwb = QStringLiteral("旧题");
        // SaveDoc returns the document's bytes and gets t to fill with its text, so dawb may be
        // set only after this call.
        f.dabin = SaveDoc(a, t);
        f.dawb = t;
        a.close();
        return doc.appendQuestion(f);
    }

    QTemporaryDir dir;
    qvty::Document doc;
    office::WordDoc ti = office::WordDoc::createHidden();
    office::WordDoc da = office::WordDoc::createHidden();
};

TEST_F(SaveRules, EachCaseStoredAndShownAgain)
{
    // shownFrom and shownText describe what is stored beforehand; edit, typed and ticked are what
    // the user does; the remaining fields are what must be stored and what must appear when the
    // question is shown again.
    struct Case {
        const char* name;
        AnswerSource shownFrom;
        QString shownText;     // stored answer text (Text) or answer document text (Document)
        bool edit;             // the answer pane is changed to typed
        QString typed;
        QString ticked;
        bool dabin;            // a stored answer document after saving
        QString dawb;          // the stored answer text (paragraph marks dropped)
        AnswerSource again;
        QString boxesAgain;
    };
    // An edited answer pane decides first: typing 答案是B with A ticked stores a document, and the
    // tick is not kept. An unedited answer document also outranks ticks, so 旧答案 survives a ticked
    // C. Over a plain text, ticks win: 答案：C with B and D ticked becomes BD. With nothing ticked
    // the text stays, and 见黑板 sets no boxes.
    const QList<Case> cases = {
        {"typed answer", AnswerSource::Empty, {}, true, QStringLiteral("答案是B"), QStringLiteral("A"), true,
         QStringLiteral("答案是B"), AnswerSource::Document, {}},
        {"answer emptied", AnswerSource::Document, QStringLiteral("旧答案"), true, {}, {}, false, {},
         AnswerSource::Empty, {}},
        {"answer document kept", AnswerSource::Document, QStringLiteral("旧答案"), false, {}, QStringLiteral("C"), true,
         QStringLiteral("旧答案"), AnswerSource::Document, {}},
        {"ticked letters over a text", AnswerSource::Text, QStringLiteral("答案：C"), false, {}, QStringLiteral("BD"),
         false, QStringLiteral("BD"), AnswerSource::Text, QStringLiteral("BD")},
        {"text kept when nothing ticked", AnswerSource::Text, QStringLiteral("见黑板"), false, {}, {}, false,
         QStringLiteral("见黑板"), AnswerSource::Text, {}},
        {"boxes only", AnswerSource::Empty, {}, false, {}, QStringLiteral("AC"), false, QStringLiteral("AC"),
         AnswerSource::Text, QStringLiteral("AC")},
        {"nothing at all", AnswerSource::Empty, {}, false, {}, {}, false, {}, AnswerSource::Empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 id = 0;
        // The same two panes serve every case, and the Empty cases load nothing into them, so text
        // left from the case before would otherwise be saved as this one's.
        ti.setText(QString());
        da.setText(QString());
        if (c.shownFrom == AnswerSource::Document) {
            id = storedWithAnswerDocument(c.shownText);
        } else if (c.shownFrom == AnswerSource::Text) {
            qvty::QuestionFields f;
            f.dawb = c.shownText;
            id = doc.appendQuestion(f);
        }
        // id is still 0 for the Empty cases: nothing was stored, so there is nothing to show
        // first.
        if (id > 0) {
            const ShownQuestion shown = ShowQuestionInto(doc, id, &ti, &da);
            ASSERT_TRUE(shown.found);
            ASSERT_EQ(shown.answerFrom, c.shownFrom);
            EXPECT_EQ(plain(da.text()), c.shownText);
        }
        if (c.edit)
            da.setText(c.typed);
        // The case name makes each question text distinct, for example 第boxes only题的题目.
        ti.setText(QStringLiteral("第%1题的题目").arg(QString::fromUtf8(c.name)));

        EntryState state;
        state.shownFrom = c.shownFrom;
        state.shownText = c.shownText;
        // The save rules learn of an edit from this flag, so it has to agree with the setText
        // above. In "answer emptied" the flag is set and the typed text is empty, which removes
        // the stored document.
        state.answerEdited = c.edit;
        state.ticked = c.ticked;
        state.z = QStringLiteral("章");
        state.zsd = QStringLiteral("点");
        // The returned id replaces the old one, because a case that began with 0 has its id only
        // from here on.
        id = StoreQuestion(doc, id, QuestionFieldsOf(ti, da, state));

        EXPECT_EQ(!doc.blob(id, qvty::Blob::Answer).isEmpty(), c.dabin);
        EXPECT_EQ(plain(doc.answerText(id)), c.dawb);
        EXPECT_FALSE(doc.blob(id, qvty::Blob::Question).isEmpty());
        const QList<qvty::ListRow> rows = doc.list();
        // Questions from earlier cases stay in the document, so the row is looked up by id and not
        // by position.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const qvty::ListRow& r) { return r.id == id; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(plain(row->tmwb), QStringLiteral("第%1题的题目").arg(QString::fromUtf8(c.name)));
        EXPECT_EQ(row->z, QStringLiteral("章"));
        EXPECT_EQ(row->zsd, QStringLiteral("点"));

        // Shown again in fresh panes: the boxes and both panes as stored.
        office::WordDoc ti2 = office::WordDoc::createHidden();
        office::WordDoc da2 = office::WordDoc::createHidden();
        const ShownQuestion again = ShowQuestionInto(doc, id, &ti2, &da2);
        EXPECT_EQ(again.answerFrom, c.again);
        EXPECT_EQ(again.boxes, c.boxesAgain);
        EXPECT_EQ(plain(ti2.text()), plain(row->tmwb));
        // One comparison covers both kinds of answer, since a stored document and a plain text
        // such as BD both end up in the answer pane.
        EXPECT_EQ(plain(da2.text()), c.dawb);
        // TearDown closes only ti and da, so each round closes its own pair.
        ti2.close();
        da2.close();
    }
}

TEST_F(SaveRules, AnEmptyQuestionShowsAnEmptyPaneAndOtherRowsNothing)
{
    // Only the answer text is set. The question pane must therefore be cleared of 上一题, and the
    // answer A must both appear as text and tick its box.
    qvty::QuestionFields f;
    f.dawb = QStringLiteral("A");
    const qint64 id = doc.appendQuestion(f);
    ti.setText(QStringLiteral("上一题"));
    da.setText(QStringLiteral("上一题的答案"));
    const ShownQuestion shown = ShowQuestionInto(doc, id, &ti, &da);
    EXPECT_TRUE(shown.found);
    EXPECT_EQ(plain(ti.text()), QString());
    EXPECT_EQ(plain(da.text()), QStringLiteral("A"));
    EXPECT_EQ(shown.boxes, QStringLiteral("A"));

    // An id that is no question leaves the panes as they were.
    ti.setText(QStringLiteral("留着"));
    // The document holds a single question, so id + 100 matches no row.
    EXPECT_FALSE(ShowQuestionInto(doc, id + 100, &ti, &da).found);
    EXPECT_EQ(plain(ti.text()), QStringLiteral("留着"));
}

TEST_F(SaveRules, DamagedWordBytesShowTheNoticeAndNeverReachTheOffice)
{
    // A question of random bytes and an answer cut after its header, as in a document received damaged.
    QByteArray noise(3000, '\0');
    // A fixed formula gives the same bytes on every run: 13, 252, 235 and so on.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 256);
    office::WordDoc a = office::WordDoc::createHidden();
    a.setText(QStringLiteral("答案"));
    QString t;
    qvty::QuestionFields f;
    f.tmbin = noise;
    // Only the first 600 bytes are kept, and dawb stays unset, so the answer pane cannot be filled
    // from a stored text instead of the notice.
    f.dabin = SaveDoc(a, t).left(600);
    a.close();
    const qint64 id = doc.appendQuestion(f);
    const ShownQuestion shown = ShowQuestionInto(doc, id, &ti, &da);
    // Damaged content still counts as found; the notice in each pane is what reports the damage.
    EXPECT_TRUE(shown.found);
    EXPECT_EQ(plain(ti.text()), kDamagedQuestion);
    EXPECT_EQ(plain(da.text()), kDamagedQuestion);
    EXPECT_TRUE(ti.answers()) << "the office still answers";
}

} // namespace

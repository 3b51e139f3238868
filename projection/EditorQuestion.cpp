/*
 * Moves one question between its stored row and the two panes. Showing fills the panes and records
 * whether the answer came from a document or from plain text. EntryState carries that source back
 * at storing time, where it decides with the edit flag and the ticked boxes which form the answer
 * takes.
 */
#include "projection/EditorQuestion.h"

#include "projection/wptPKG.h"
#include "platform/office/WordDoc.h"
#include "platform/os/DocumentBytes.h"
#include "platform/os/PrivateTemp.h"

#include <QFile>

namespace quor::show {

namespace {

// A stored document shown through a temporary file that goes as soon as the office has read it; a
// damaged one never reaches the office and the pane says so.
bool insertBlob(const qvty::Document& doc, qint64 id, qvty::Blob which, office::WordDoc& target)
{
    const QString file = os::tempFilePath(QStringLiteral("doc"));
    // The destructor removes the file on each way out, including a failed fetch and an exception
    // from the office.
    struct Remove {
        QString f;
        ~Remove() { QFile::remove(f); }
    } remove{file};
    // False means nothing was put in the pane, so the caller has to empty it or fall back to the
    // answer text.
    if (!doc.blobToFile(id, which, file))
        return false;
    if (os::isSoundDocumentFile(file))
        target.insertFile(file);
    else
        target.setText(kDamagedQuestion);
    return true;
}

} // namespace

QString AnswerLetters(const QString& text)
{
    // Looping over the letters instead of the text fixes the order and drops repeats: "DBB" gives
    // "BD". Small letters tick nothing.
    QString letters;
    for (QChar c : {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C'), QLatin1Char('D')})
        if (text.contains(c))
            letters += c;
    return letters;
}

ShownQuestion ShowQuestionInto(const qvty::Document& doc, qint64 id, office::WordDoc* ti, office::WordDoc* da)
{
    ShownQuestion shown;
    if (id <= 0)
        return shown;
    // Rows outside the list (xh 0 or Null) are not questions.
    if (doc.xhOfId(id) <= 0)
        return shown;
    shown.found = true;
    if (ti && !insertBlob(doc, id, qvty::Blob::Question, *ti))
        ti->setText(QString());
    // Without an answer pane it is enough to know whether the blob is empty, and no temporary file
    // is written.
    const bool answerDoc = da ? insertBlob(doc, id, qvty::Blob::Answer, *da) : !doc.blob(id, qvty::Blob::Answer).isEmpty();
    if (answerDoc) {
        shown.answerFrom = AnswerSource::Document;
    } else {
        shown.answerText = doc.answerText(id);
        shown.answerFrom = shown.answerText.isEmpty() ? AnswerSource::Empty : AnswerSource::Text;
        shown.boxes = AnswerLetters(shown.answerText);
        if (da)
            da->setText(shown.answerText);
    }
    shown.media = doc.media(id);
    return shown;
}

bool HoldsText(const QString& wordText)
{
    // isSpace covers paragraph marks and tabs, but the cell mark 0x07 is no white space and has to
    // be named. "\r" followed by 0x07 holds no text; "\rB" does.
    for (QChar c : wordText)
        if (!c.isSpace() && c != QChar(0x07) && c != QChar(0x0b) && c != QChar(0x0c))
            return true;
    return false;
}

qvty::QuestionFields QuestionFieldsOf(office::WordDoc& ti, office::WordDoc& da, const EntryState& state)
{
    qvty::QuestionFields f;
    QString tmwb;
    f.tmbin = SaveDoc(ti, tmwb);
    f.tmwb = tmwb;
    // An answer shown from a document is read back even when unedited; otherwise storing the
    // question would replace the document with plain text.
    if (state.answerEdited || state.shownFrom == AnswerSource::Document) {
        const QString text = da.text();
        if (HoldsText(text)) {
            QString dawb;
            f.dabin = SaveDoc(da, dawb);
            f.dawb = dawb;
        } else {
            // Marks alone are no answer.
            f.dabin = QByteArray();
            f.dawb = QString();
        }
    } else {
        f.dabin = QByteArray();
        // Ticked boxes win over the text shown: with "AC" shown and only B ticked, "B" is stored;
        // with no box ticked, "AC" stays.
        f.dawb = state.ticked.isEmpty() ? state.shownText : state.ticked;
    }
    f.z = state.z;
    f.j = state.j;
    f.zsd = state.zsd;
    return f;
}

qint64 StoreQuestion(qvty::Document& doc, qint64 id, const qvty::QuestionFields& fields)
{
    if (id > 0) {
        doc.updateQuestion(id, fields);
        return id;
    }
    return doc.appendQuestion(fields);
}

} // namespace quor::show

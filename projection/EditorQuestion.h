#pragma once
// One question of the editor between the document and the two Word documents of its panes, without
// the window: showing a stored question and the rules that make a stored question of the panes.
#include "projection/store/Document.h"

#include <QString>

namespace quor::office {
class WordDoc;
}

namespace quor::show {

// Where the answer pane's content came from when the question was shown.
enum class AnswerSource { Empty, Text, Document };

struct ShownQuestion {
    bool found = false;
    AnswerSource answerFrom = AnswerSource::Empty;
    QString answerText; // dawb as shown (AnswerSource::Text)
    QString boxes;      // the letters ticked from answerText
    qvty::MediaInfo media;
};

// The answer boxes a text ticks: the plain capitals A to D found in it, in the order A, B, C, D.
QString AnswerLetters(const QString& text);

// Shows question id in ti and da: the question document (an empty one when tmbin is empty), the answer
// document, or else dawb as the answer's text. Null ti and da: only what would be shown is read. A row
// that is no question changes nothing (found false).
ShownQuestion ShowQuestionInto(const qvty::Document& doc, qint64 id, office::WordDoc* ti, office::WordDoc* da);

// What the panes and boxes hold when the question is stored.
struct EntryState {
    AnswerSource shownFrom = AnswerSource::Empty;
    QString shownText;          // the answer text shown (AnswerSource::Text)
    bool answerEdited = false;  // the answer pane changed since it was shown
    QString ticked;             // letters of the ticked boxes, A to D in order
    QString z, j, zsd;
};

// True when a Word text holds more than paragraph, cell and line marks and blanks.
bool HoldsText(const QString& wordText);

// The row values of the panes: tmbin/tmwb from ti; the answer from da when it was edited or shown from a
// stored document (dabin Null and dawb empty when it holds no text), otherwise dabin Null and dawb the
// ticked letters, or the text shown when no box is ticked.
qvty::QuestionFields QuestionFieldsOf(office::WordDoc& ti, office::WordDoc& da, const EntryState& state);

// Stores fields as row id, or as a new question after the last when id is 0; returns the row's id.
qint64 StoreQuestion(qvty::Document& doc, qint64 id, const qvty::QuestionFields& fields);

} // namespace quor::show

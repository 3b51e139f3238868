#pragma once
// The office bridge of the bank program: keeping the one office answering, testing documents, showing a
// document inside a window of ours, switching its bars and the question
// marker of the reordering in Word.
#include "core/bank/StepRunner.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

namespace quor {

namespace office {
class DocPane;
class WordDoc;
}

// Makes sure the program's office answers; starts a new one when it never ran or has ended. An office
// that answers is kept. Every failure is ignored (each document command reports its own).
void StartWord();

// True when doc no longer answers: empty, closed, or its office has ended. Never fails.
bool IsWordClosed(const office::WordDoc& doc);

// Shows doc in a pane inside pic (the pane pic already has, or a new one): 3 pixels beyond every edge of
// pic, so the office window's border is out of sight, at the top of pic's children, shown, page boundaries
// hidden. The pane is sized once; hwnd receives it, nullptr when doc could not be shown. Showing the
// document runs through `step` (the window's error box names kMakeDocInPicProc); under RunStep a
// failure throws, and a pane made for it is gone again.
void MakeDocInPic(const office::WordDoc& doc, office::DocPane*& hwnd, QWidget* pic, const StepRunner& step = RunStep);
inline const QString kMakeDocInPicProc =
    QStringLiteral("Public Sub MakeDocInPic(doc As Word.Document, hwnd, pic As PictureBox)/MDLWord");

// Switches the menu bar, the standard, formatting and drawing toolbars, the status bar and the rulers of
// the window that shows doc (its pane or its own frame), or of the pane; a bar that is missing is skipped
// and nothing fails.
void SetWordBars(office::WordDoc& doc, bool flag);
void SetWordBars(office::DocPane* pane, bool flag);

// The teacher's edits in a window's panes, as the office keeps them (DocPane::edited). Each never fails: a
// pane missing, or gone with its office, is passed over.
// Panes the program just filled: what they show is no edit of the teacher's.
void MarkPanesUnedited(const QList<office::DocPane*>& panes) noexcept;
// A pane whose document the program just stored: unchanged as far as the store read it, so that what was
// typed during or after the store stays an edit.
void MarkPaneStored(office::DocPane* pane) noexcept;
// True while pane shows a document of the running office that the teacher edited since it was marked;
// a pane gone with its office holds nothing to save.
bool PaneHoldsEdit(const office::DocPane* pane) noexcept;

// The marker line of a question in the reordering document:
// "[题目标志：题号=<number>，题型=<type>，库编号=<id> ]".
QString WordPaiXuInfo(const QVariant& number, const QVariant& type, const QVariant& id);

} // namespace quor

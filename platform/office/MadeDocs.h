#pragma once
// The documents the program made and put on screen in windows of their own (a generated paper and its
// answers, an export, the document questions are inserted into): each goes by a name no other of them
// on screen has, and the office's end that takes one unsaved names it by that name in the end's one box
// (HeldEdits), whatever window is open then.
#include <QString>
#include <QStringList>

namespace quor::office {

class WordDoc;

// Once doc is on screen: its name is its title, numbered "（2）", "（3）"… (title and window caption both) when
// another of these documents still on screen has it. what says what it is ("生成的试卷") in the end's sentence.
// Returns the name; empty for a document not on screen (or its office gone), which is not taken.
QString madeOnScreen(WordDoc doc, const QString& what);

// The end's sentence for the documents lost, each "what“name”"; empty for none.
QString madeDocsLost(const QStringList& named);

} // namespace quor::office

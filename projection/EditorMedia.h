#pragma once
// The editor's media commands on the current question, without the editor window: the window hands over
// the document, the current question and how to choose a file, and refreshes its indicators from
// MediaState afterwards. Every write goes through the store.
#include "projection/store/Document.h"

#include <QString>
#include <functional>

class QWidget;

namespace quor::show {

inline const QString kAddMediaNoQuestion = QStringLiteral("请在表格中选中要添加媒体文件的题目");
inline const QString kRemoveMediaNoQuestion = QStringLiteral("请在表格中选中要删除多媒体文件的题目");
inline const QString kMediaFilter = QStringLiteral("(任意媒体文件)|*.*|");

// The editor's current question.
struct MediaTarget {
    int xh = 0;     // CurXH; 0 when there is no current question
    qint64 id = 0;  // its stored row; 0 while the row lives only in the editor's list
    // Stores a question that lives only in the list and returns its new id; 0 when it was not stored
    // (the reason already shown). Called only after a file was chosen and accepted.
    std::function<qint64()> storeFirst;
};

// Returns the chosen file's path, "" when the user cancelled. parent: the window to put the dialog over.
using MediaFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;

// The type stored for a file: the text after the last "." of its name, "" when the name has none.
QString MediaTypeOfPath(const QString& path);

// Asks for a file and attaches it to side of the target, replacing what the slot held. No current
// question, a cancel, a refused type, a failed store: the reason is shown (a cancel shows nothing) and
// false comes back with the document unchanged.
bool AddMedia(qvty::Document& doc, const MediaTarget& target, qvty::Side side, const MediaFileChooser& choose,
              QWidget* parent);

// Empties side of the target (no question asked; an empty slot is no error). False when nothing was
// done (no current question, or a row that is not stored).
bool RemoveMedia(qvty::Document& doc, const MediaTarget& target, qvty::Side side, QWidget* parent);

// The media types attached to row id ("" for an empty slot, both "" when id is 0 or not stored).
qvty::MediaInfo MediaState(const qvty::Document& doc, qint64 id);

} // namespace quor::show

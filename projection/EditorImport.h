#pragma once
// The editor's "导入试卷": what the import window needs of the editor, and the command itself.
#include <QtGlobal>
#include <functional>

class QWidget;

namespace quor::qvty {
class Document;
}

namespace quor::show {

struct ImportHost {
    // The save question on the editor's current question; false when the user chose 取消.
    std::function<bool()> askSaveCurrent;
    // The document the editor has open (nullptr when none).
    std::function<qvty::Document*()> document;
    // After questions were stored: reload the list, show the question lastId, maximise the editor.
    std::function<void(qint64 lastId)> afterImport;
};

struct EditorImportHooks {
    // The editor's "导入试卷" (ShowImportPaper), filled by apps/quorshow; the command is off while it
    // is empty.
    std::function<void(QWidget* editor, const ImportHost& host)> ImportPaper;
};

inline EditorImportHooks& editorImportHooks()
{
    static EditorImportHooks hooks;
    return hooks;
}

// mfDaoRuShiJuan_Click: the save question, then the editor minimised and the import window shown
// modeless above its import document (the window that is open already, else a new one).
void ShowImportPaper(QWidget* editor, const ImportHost& host);

} // namespace quor::show

#pragma once
// The import document's "Word window": a plain maximised window captioned "导入试卷" whose DocPane fills
// it with Writer's bars on. The import windows keep it by its object; closing it hides it.
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quor::office {
class PaneSet;
}

namespace quor::entry {

inline const QString kImportReopened =
    office::kOfficeGoneText + QStringLiteral("，导入试卷中未保存的修改已丢失，试卷将从文件重新打开，请重新分析。");
inline const QString kImportLost =
    office::kOfficeGoneText + QStringLiteral("，导入试卷中的内容已丢失，请重新打开试卷。");

class ImportDocWindow : public QWidget {
    Q_OBJECT
public:
    explicit ImportDocWindow(QWidget* parent = nullptr);

    office::DocPane& pane() const { return *m_pane; }
    // The pane's document. When it has none or its office no longer answers: the file opened last again,
    // or a new empty one when there is none.
    office::WordDoc document();
    // The paper the window shows: the id of the document it was opened as. The same paper opened again
    // from its file after its office ended keeps it, though it is another document now, and so does a
    // file opened again by the teacher, here or in a later window.
    quint64 paper() const { return m_paper; }
    // Shows the window maximised and raises it ("activating the Word window").
    void activate();
    // The window's first showing: maximised, its document captioned "导入试卷", Writer's bars on.
    void showForImport();
    // "打开文档": the user picks a Word file and it becomes the pane's document, then the window is
    // activated. The file goes into a new document first: a file the office cannot read leaves the
    // pane as it was (the error box names the file). Returns the file's path; empty when the user
    // cancelled or the file did not open.
    QString openChosenFile();

    // The import window beside the document stays above it (a transient of it, which a window manager
    // keeps above it), and comes back when the document comes forward while it is minimised. Call before
    // the import window first shows.
    void keepAbove(QWidget* importWindow);
    // The teacher's close (its ✕), and the program's end, ask about unsaved edits (保存/不保存/取消) as the
    // office would. The close then asks closeCheck (a window working on the paper; false keeps the document
    // open), then closes the document, hides the window and closes the import window kept above it (whose
    // close brings back the window it came from).
    void setCloseCheck(std::function<bool()> closeCheck) { m_closeCheck = std::move(closeCheck); }
    // True when the window opened its paper from a file, which the office's end opens again.
    bool hasFile() const { return !m_file.isEmpty(); }
    // True when the office's end opens its paper again from its file: the window is open (shown or
    // minimised) and its paper came from a file.
    bool reopensAtEnd() const { return isVisible() && hasFile(); }
    // At the office's end an open window opens its paper again; it says so when the document held an
    // unsaved edit, unless toldElsewhere is true (a window working on the paper says it in its own
    // sentence). A hidden window does neither.
    void setToldElsewhere(std::function<bool()> toldElsewhere) { m_toldElsewhere = std::move(toldElsewhere); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // False when the close is to stop: 取消, or a save that was cancelled or failed.
    bool settleUnsaved();
    // The file in a new document shown in the pane; false, with the pane as it was, when the office
    // cannot read it.
    bool loadFile(const QString& path);
    // The office went away with the document: the paper is opened again from its file (or an empty
    // document comes, to open one into).
    void officeEnded();

    office::DocPane* m_pane = nullptr;
    QPointer<QWidget> m_above;
    office::PaneSet* m_panes = nullptr;
    std::function<bool()> m_closeCheck;
    std::function<bool()> m_toldElsewhere;
    QString m_file;
    quint64 m_fileOffice = 0; // the office generation the last file was opened in
    quint64 m_paper = 0;      // paper()
    bool m_loading = false;
};

} // namespace quor::entry

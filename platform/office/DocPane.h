#pragma once
// An editable Writer view of the program's office, living inside a Qt widget: the office creates its
// frame window as a child of this widget's X11 window, so the user types into a real Writer page.
// The office window overhangs the widget on every side (3 pixels by default), which hides its border.
// In a window being shown, the office window is made once the window is on screen: a window shows
// itself before it loads its panes, and its panes then fill their places at their final sizes.
// The pane has the keyboard from a click into it until a click on a widget of its window, wherever the
// mouse rests meanwhile; the focus given to its window otherwise is the window's widgets', and no text
// cursor blinks in the page then.
#include <QKeySequence>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include "platform/office/WordDoc.h"

#include <functional>
#include <memory>
#include <optional>

namespace quor::office {

// A table as text: rows of cell texts (paragraphs inside a cell separated by "\r", no end-of-cell mark).
using TextGrid = QList<QStringList>;

class DocPane : public QWidget {
    Q_OBJECT
public:
    explicit DocPane(QWidget* parent = nullptr);
    ~DocPane() override;

    // Shows the file (any format the office reads, detected from its bytes) in the pane; the document shown
    // before is discarded unsaved. Throws quor::Error when the file cannot be loaded.
    void load(const QString& path);
    // Shows a new empty Writer document (read-only while setReadOnly says so).
    void newDocument();
    // Shows doc, a document of the program's office, in the pane (a hidden document's own hidden window
    // goes; a window on screen stays). The document shown before is discarded unsaved, unless it is doc.
    // When the pane is doc's only window, the pane's next load or close closes doc as well.
    void setDocument(const WordDoc& doc);
    // The shown document as a WordDoc (all WordDoc operations work on what the pane shows); a null
    // document when the pane shows none. The program changes a pane's document through it only to show
    // something (a question, its answer, an empty page): that is no edit of the user's, and the pane's
    // undo history starts after each such change, as after each load, so Ctrl+Z in the pane reaches
    // only what the user did (the selection edits below included).
    WordDoc document() const;
    // True while the pane shows a document and its office still answers.
    bool hasDocument() const;
    // True when the pane is on screen and the office's window has the pane's size: until then a click may
    // fall outside what the office thinks is its window (the pane mends this by itself within a second).
    bool filledByOffice() const;
    // Discards the shown document unsaved; the pane stays empty until the next load.
    void close();
    // Writes the shown document to path as Word 97; the pane keeps showing it.
    void save(const QString& path);
    // After the program stored the shown document (save, or through document()): marks it unchanged if
    // nothing changed it since that store read it; keys typed during or after the store stay edits, and
    // edited() says so. For a store of a copy of it, readAt is document().editCount() read before the copy
    // was taken. Returns whether it was marked.
    bool markStored(std::optional<quint64> readAt = {});

    // Whole text of the shown document as the office gives it (paragraphs separated by "\n").
    QString documentText() const;
    bool isModified() const;
    // Marks the shown document as changed or unchanged (after the program filled it, or stored it).
    // Unchanged is also where edited() counts from.
    void setModified(bool modified);
    // Whether the teacher changed the shown document since the program last marked it unchanged (an edit
    // undone back to that point is none): the office's modified state, read in one call while the office
    // answers, and once it is gone, what the office noted as it changed. False when the pane was not marked
    // since it loaded its document.
    bool edited() const noexcept;

    // Text of the current selection, paragraphs ended by "\r" as Word gives them.
    QString selectionText() const;
    // Tables the selection lies in or covers, in document order.
    QList<TextGrid> selectedTables() const;

    // Selects range of the shown document (offsets as WordDoc counts them) and scrolls its start into view.
    void select(const DocRange& range);
    // Puts the cursor at the start of the shown document and the view at the start of its lines: a text
    // put in through the document (WordDoc) leaves the cursor at its end, and the view follows the cursor
    // as far right as a line reaches beyond the pane; the page's left edge, margin included, shows again.
    void showStart();
    // Replaces the selection's text by text; "\r\n" and "\r" make paragraph marks, "\x0b" a line break.
    void replaceSelection(const QString& text);
    // Removes the selection's first table and whatever else the selection covers, and puts text (its
    // paragraphs ended by "\r") in their place. False, and nothing changes, when no table is selected.
    bool replaceSelectedTable(const QString& text);
    // Literal replace-all inside the selection only; "^p" in replacement is a paragraph mark. Returns the
    // count; an empty selection replaces nothing.
    int replaceInSelection(const QString& find, const QString& replacement);

    // On: the documents the pane loads (load, newDocument) open read-only, in the office's own read-only view,
    // which takes no typing, pasting or editing command of the user's and shows no text cursor; the program
    // still changes them through document(). A shown document loaded otherwise gives way to a new empty
    // one; a document of the program's office shown here (setDocument) keeps the view it has.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Zoom in percent (clamped by the office to its limits); pageWidthZoom fits the page width.
    void setZoom(int percent);
    void setPageWidthZoom();
    int zoom() const;
    // Scrolls the view sideways to the middle of its range (as its scroll bar's thumb set to the end,
    // then to half of where it stopped), but never so far that the left edge of the text of the first
    // page's style passes the pane's left edge; nothing when the page fits the width.
    void scrollToHorizontalMiddle();
    // How many twips the office counts to one pixel of the pane: 1440 over the office's own pixels to the
    // inch on this screen (15 at 96 dpi); the program's 15 while the pane has no office window.
    double twipsPerPixel() const;
    // The part of the document in view, in twips from the document's top-left corner.
    QRect visibleArea() const;
    // false: no white space between pages (page boundaries hidden).
    void setPageBoundaries(bool show);
    bool pageBoundaries() const;

    // Switches menu bar, standard, formatting and drawing toolbars, status bar and rulers; each step on its
    // own, a bar the office lacks is skipped. While off, no bar the office brings up by itself shows either
    // (the table bar of a cursor in a table).
    void setBars(bool on);
    // Resource names of the bars now shown ("private:resource/…", the progress bar included), plus "rulers"
    // while rulers show.
    QStringList visibleBars() const;

    // The program's keys stay the program's: while the office window has the focus, the Ctrl, Alt, Esc and
    // function-key shortcuts of the actions of the pane's window (read at each load) and of the keys given
    // to setProgramKeys never reach the office; each triggers its enabled action. A handler is asked first (on
    // the Qt thread) and returns true when it took the key. The office's own close, quit and save commands
    // never run in a pane, whatever key or menu asks for them.
    void setShortcutHandler(std::function<bool(const QKeySequence&)> handler);
    void setProgramKeys(const QList<QKeySequence>& keys);

    // How far the office window reaches beyond each edge of the pane, in pixels.
    void setOverhang(const QMargins& overhang);
    QMargins overhang() const;

    // Opaque outside this folder (DocPane_p.h): the office frame and document of the pane.
    struct Impl;
    Impl& impl() const { return *d; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Impl> d;
};

} // namespace quor::office

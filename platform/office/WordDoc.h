#pragma once
// A Writer document of the program's office, driven the way the rest of the suite drives Word documents.
// Positions and texts follow Word's rules: paragraphs are numbered from 1 and end in "\r"; in tables each
// cell ends in "\r\x07" and every row ends with an extra paragraph "\r\x07"; a manual line break is "\x0b";
// list numbers are not text; fields give their result. Character offsets count in that text.
// A WordDoc is a handle: copies refer to the same document. Every failure throws quor::Error.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace quor::office {

// Word's paragraph alignment numbers.
enum class Align { Left = 0, Center = 1, Right = 2, Justify = 3 };

// Where a file goes relative to a paragraph.
enum class Place { Before, After, Replace };

// Offsets in text(); end is exclusive.
struct DocRange {
    int start = 0;
    int end = 0;
    bool operator==(const DocRange&) const = default;
};

class WordDoc {
public:
    WordDoc(); // no document
    static WordDoc createHidden();
    static WordDoc createVisible();
    // Opens any format the office recognises from the bytes (doc, docx, rtf, odt), whatever the extension.
    static WordDoc open(const QString& path, bool hidden = true, bool readOnly = false);

    bool isNull() const;
    // False when there is no document, it was closed, or its office is gone.
    bool answers() const;
    // Shows the document in a top-level Writer frame for the user (a document shown in a pane stays there).
    // Without front the frame neither comes forward nor takes the keyboard from the window that has it.
    void show(bool front = true);
    bool isVisible() const;
    // Maximizes the top-level frame the document shows in; nothing for a document in a pane.
    void maximize();
    // Switches menu bar, standard, formatting and drawing toolbars, status bar and rulers of the window the
    // document shows in (its pane or its own frame); each step on its own, a bar the office lacks is skipped.
    void setBars(bool on);
    // Resource names of the bars now shown in that window ("private:resource/…"), plus "rulers".
    QStringList visibleBars() const;
    // The document's title (its Title property) and the caption of its windows: of its own window, the title
    // alone, through saves too.
    void setTitle(const QString& title);
    // Raises the top-level frame the document shows in above the other windows and gives it the focus;
    // nothing for a document in a pane or one that is not on screen.
    void toFront();
    // Selects the paragraph's text (its mark left out) in the document's view, which scrolls to it.
    void selectParagraph(int paragraph);
    // What the document's view has selected, by the same text rules as text().
    QString selectionText() const;
    // The caption of the window the document shows in, as the office writes it.
    QString windowTitle() const;
    // The language of the text at the document's start, for its Latin letters (its "CharLocale"): "zh-CN".
    QString language() const;
    // Closes without saving; the handle (and its copies) no longer answer. Nothing happens on a dead document.
    void close();

    // Whole text by Word's rules.
    QString text() const;
    int paragraphCount() const;
    // The paragraph's text with its mark ("\r", or "\r\x07" at a cell's end).
    QString paragraphText(int paragraph) const;
    DocRange paragraphRange(int paragraph) const;
    DocRange contentRange() const;

    // "\r", "\n" or "\r\n" in text make a paragraph mark.
    void setText(const QString& text);
    // The same, all of it in the colour bgr and the size points, in one pass with no paragraph walk.
    void setText(const QString& text, int bgr, double points);
    // Replaces the paragraph with its mark by text; the document's (or a cell's) last mark stays.
    void setParagraphText(int paragraph, const QString& text);
    // Several paragraphs (numbered as before the call) get new texts in one go, each keeping its mark
    // and the formatting of its start; a paragraph whose text no longer contains onlyIf (when not
    // empty) is left as it is. The document is read once, whatever the number. Returns how many changed.
    int replaceParagraphTexts(const QList<std::pair<int, QString>>& texts, const QString& onlyIf = QString());
    // The same for paragraphs holding tag, each named by its place among them (from 1, in the order of
    // text()): the office's search finds them, so the document is not walked. Returns how many changed.
    int replaceTaggedParagraphTexts(const QString& tag, const QList<std::pair<int, QString>>& texts);
    // A new empty paragraph at the end of the document.
    void addParagraph();
    void insertParagraphAfter(int paragraph);
    void insertBefore(const DocRange& range, const QString& text);
    void insertAfter(const DocRange& range, const QString& text);
    // Removes the text of range (within one paragraph or cell), keeping the rest's formatting.
    void deleteRange(const DocRange& range);

    // The file's content replaces the whole document.
    void insertFile(const QString& path);
    // The file's paragraphs go before or after the paragraph, or take its place.
    void insertFile(const QString& path, int paragraph, Place place);
    // The file's paragraphs follow the last paragraph.
    void appendFile(const QString& path);
    // The same, with lead in front of the file's first paragraph and that paragraph (lead included) in the
    // colour bgr (none when bgr < 0): a numbered question in a handful of office calls, with no walk over
    // the document's paragraphs.
    void appendFile(const QString& path, const QString& lead, int bgr);
    // A new last paragraph holding text ("\r" in it makes more), bold or not and in the colour bgr (the
    // office's automatic colour when bgr < 0), in one pass. It starts from the document's default
    // character and paragraph formatting, not the last paragraph's (a question's alignment, list or size).
    void appendParagraph(const QString& text, bool bold, int bgr);

    void setBold(const DocRange& range, bool bold);
    void setBold(int paragraph, bool bold);
    // Word's colour number: blue * 65536 + green * 256 + red (255 is red).
    void setColor(const DocRange& range, int bgr);
    void setColor(int paragraph, int bgr);
    void setFontSize(const DocRange& range, double points);
    void setFontSize(int paragraph, double points);
    void setAlignment(const DocRange& range, Align align);
    void setAlignment(int paragraph, Align align);

    // Literal replace-all over the body; "^p" is a paragraph mark in both texts. Returns the replacements.
    int replaceAll(const QString& find, const QString& replacement);

    // Copies paragraphs from..to with their formatting in front of paragraph `before` of target,
    // without the system clipboard.
    void copyParagraphs(int from, int to, WordDoc& target, int before) const;
    // The same in front of target's last paragraph, then the first `cut` characters of the first copied
    // paragraph go and lead goes in front of it. Nothing of target is walked: the cost stays the same
    // however long target grows.
    void copyParagraphsToEnd(int from, int to, WordDoc& target, int cut, const QString& lead) const;
    // Each target then holds its paragraphs from..to of this document and its own empty last paragraph,
    // as after target.setText("") and copyParagraphs(from, to, target, 1), and is written as Word 97: its
    // bytes and, when asked for, its text come back. Parts run in order, so one target can take several.
    // One call to the office for all of them.
    struct CopyOut {
        int from = 0, to = 0;
        WordDoc* target = nullptr;
        bool text = true;
    };
    struct Copied {
        QByteArray word97;
        QString text;
    };
    QList<Copied> copyOutWord97(const QList<CopyOut>& parts) const;
    // Fetches the office's objects of these paragraphs in one walk: later copies and selections of them
    // need no walk of their own while the document stays unchanged.
    void fetchParagraphs(const QList<int>& paragraphs) const;

    // The text documents of the program's office that show in a window of their own (not in a pane) and
    // hold changes not saved: what would end unsaved with the office. None while no office runs (none is
    // started for this).
    static QList<WordDoc> unsavedOnScreen();
    // True when the document holds changes not saved, the program's or the user's.
    bool isModified() const;
    // The same without a throw, for a document counted before (editCount()): read in one call while its
    // office answers, and once the office is gone, whether it held such changes as it went, as the office
    // noted them. False for a document never counted, or closed.
    bool heldUnsaved() const noexcept;
    // The document's name as its windows show it: the title it was given, its file's name, or the office's
    // name for a new document.
    QString title() const;
    // The local file the document can be saved back to; empty when it has none or was opened read-only.
    QString ownFile() const;
    // Keeps the document at path, written beside it under a temporary name, synced and renamed over it: as
    // Word 97, or in the format it has when path is its own file. It then counts as saved.
    void keepAs(const QString& path);

    void saveAsWord97(const QString& path);
    void saveAs(const QString& path, const QString& filterName);
    // Writes a Word 97 copy to path; the document stays on its own file (or none), so the office holds
    // nothing open on path afterwards.
    void storeCopyWord97(const QString& path);
    // Records no undo steps from now on: a hidden document filled over and over keeps none.
    void stopUndo();

    // Removes the text of range; the rest keeps its formatting. A paragraph mark inside the range goes too
    // (joining two paragraphs), except the last of the document or of a cell and one before a table.
    void remove(const DocRange& range);

    // A number naming this document while the program runs, never given to another; 0 when there is no
    // document or it no longer answers.
    quint64 documentId() const;
    // Counts every change of the document, the program's and the user's (the office's modify events);
    // saving leaves it as it is, and so does the office's layout of pages (it is finished before the
    // count is read). While it stands still, the paragraphs read before are used again.
    quint64 changeCount() const;
    // Counts the edits of the document, the program's and the user's, from the first call on: changes
    // that leave it modified (a save in the office, changes discarded and closing are none). After the
    // document is gone, the count it reached. Never throws.
    quint64 editCount() const noexcept;
    // The edit count read right before the last store of this document (saveAs, storeCopyWord97, keepAs) wrote
    // it: a mark of what is saved, where an edit made during or after the store counts on. A count never
    // reached when there was no store. A store's own changes are no edits.
    quint64 editsStored() const noexcept;

    struct Impl;

    // While one lives, the document's windows are neither redrawn nor scrolled (a series of copies out
    // of a document on screen selects each piece in turn); they catch up when it ends.
    class FrozenViews {
    public:
        explicit FrozenViews(const WordDoc& doc);
        ~FrozenViews();
        FrozenViews(const FrozenViews&) = delete;
        FrozenViews& operator=(const FrozenViews&) = delete;

    private:
        std::shared_ptr<Impl> m_d;
        bool m_locked = false;
    };

private:
    friend struct WordDocAccess; // WordDoc_p.h: handles on documents of panes
    explicit WordDoc(std::shared_ptr<Impl> d);
    std::shared_ptr<Impl> d;
};

} // namespace quor::office

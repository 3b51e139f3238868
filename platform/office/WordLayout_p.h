#pragma once
// Private to platform/office: a Writer document's paragraphs as Word counts them, read in one walk.
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <QStringList>

#include <vector>

namespace quor::office::uno {

// One Word paragraph: a Writer paragraph, or the extra paragraph that ends a table row.
struct WordParagraph {
    Reference<css::text::XTextRange> range; // fetched on demand (WordLayout::resolve); null at a row's end
    QString text;                           // Word-rule text without the mark
    bool cellEnd = false;                   // mark "\r\x07" (last paragraph of a cell, or a row end)
    bool rowEnd = false;
    bool lastInText = false; // last paragraph of the body or of a cell: its mark cannot go
    int story = 0;           // 0 the body, then one number per table cell
    bool afterTable = false; // a table stands between this paragraph and the one before in its story
    int offset = 0;          // where the paragraph starts in the whole text

    int markLength() const { return cellEnd ? 2 : 1; }
    int length() const { return int(text.size()) + markLength(); }
    QString withMark() const { return text + (cellEnd ? QStringLiteral("\r\x07") : QStringLiteral("\r")); }
    // True when p follows this paragraph in the same story with no table between: one cursor spans both.
    bool runsOnTo(const WordParagraph& p) const { return !rowEnd && !p.rowEnd && story == p.story && !p.afterTable; }
};

class WordLayout {
public:
    // Reads the text and the paragraph structure in one call; paragraph objects come when asked for.
    explicit WordLayout(const Reference<css::text::XTextDocument>& doc);

    const std::vector<WordParagraph>& paragraphs() const { return m_paras; }
    int count() const { return int(m_paras.size()); }
    // 1-based, as Word numbers them; throws quor::Error when out of range.
    const WordParagraph& at(int paragraph) const;
    // The same, with its paragraph object.
    const WordParagraph& resolved(int paragraph);
    // Fetches the paragraph objects of these 0-based indices in one call; throws quor::Error when one is
    // out of range.
    void resolve(std::vector<int> indices);
    int totalLength() const;
    QString text() const { return m_text; }

    // Index (0-based) of the paragraph holding offset; the offset after the last mark maps to the last one.
    int indexAt(int offset) const;
    // A collapsed cursor at offset; inside a mark it sits at the end of the paragraph's text.
    Reference<css::text::XTextCursor> cursorAt(int offset);
    // A cursor over [start, end) of one paragraph's text (offsets relative to the paragraph).
    static Reference<css::text::XTextCursor> cursorIn(const WordParagraph& p, int start, int end);

private:
    void parse(const QString& meta);

    Reference<css::text::XTextDocument> m_doc;
    QString m_text;
    std::vector<WordParagraph> m_paras;
};

// The walks done inside the office (WordScript.cpp).
void readLayout(const Reference<css::text::XTextDocument>& doc, QString& text, QString& meta);
std::vector<Reference<css::text::XTextRange>> readParagraphs(const Reference<css::text::XTextDocument>& doc,
                                                             const std::vector<int>& wanted);
// Gives the wanted paragraphs (ascending, 1-based, row ends skipped) the texts in one call; a paragraph
// whose text lacks onlyIf (when not empty) is left. Returns how many changed.
int setParagraphTexts(const Reference<css::text::XTextDocument>& doc, const std::vector<int>& wanted,
                      const QStringList& texts, const QString& onlyIf);
// The same for the wanted (ascending, 1-based) paragraphs among those holding tag, found by the
// office's search: no walk over the document.
int setTaggedParagraphTexts(const Reference<css::text::XTextDocument>& doc, const QString& tag,
                            const std::vector<int>& wanted, const QStringList& texts);

// One copy out of a document: from the start of `from` to the start of `to` (toLength < 0) or to its
// character toLength, into target.
struct CopyPart {
    Reference<css::text::XTextDocument> target;
    Reference<css::text::XTextRange> from, to;
    int toLength = -1;
    bool text = true;
};
struct CopiedOut {
    QByteArray word97;
    QString text;
};
// Each target emptied and given its part in front of its own empty paragraph, then written as Word 97:
// its bytes and (when asked) its text, all in one call.
std::vector<CopiedOut> copyOut(const Reference<css::text::XTextDocument>& source, const std::vector<CopyPart>& parts);

// Puts an empty paragraph in front of table, a table of doc's body that opens it, in one call. The
// paragraph object this takes lives only inside the office.
void insertParagraphBefore(const Reference<css::text::XTextDocument>& doc,
                           const Reference<css::text::XTextContent>& table);

// Inserts text at the cursor, "\r\n", "\r" and "\n" as paragraph breaks and "\x0b" as a manual line
// break; the cursor ends after it.
void insertWithBreaks(const Reference<css::text::XTextCursor>& cursor, const QString& text);

// Literal replace-all where find (and maybe replacement) hold paragraph marks written as '\r'.
// Matches stay within one story (the body or one cell) and do not cross tables. Returns the count.
int replaceAcrossParagraphs(WordLayout& layout, const QString& find, const QString& replacement);

} // namespace quor::office::uno

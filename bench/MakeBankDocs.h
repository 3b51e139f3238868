#pragma once
// Word documents of the bank generator, made by the office from a small text markup (see
// DemoQuestions.h): the markup becomes an RTF text, the office opens it and saves it as Word 97.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quor::makebank {

// The RTF text of a markup: paragraphs, superscripts ("^{...}") and table rows ("|a|b|").
QByteArray MarkupToRtf(const QString& markup);

// The text Word gives for the document of a markup: paragraphs end in "\r"; a table cell ends in
// "\r\x07" and each row with one more "\r\x07"; superscripts are plain characters.
QString MarkupText(const QString& markup);

struct MadeDoc {
    QByteArray bytes; // the Word 97 file
    QString text;     // its whole text by Word's rules
};

// One Word 97 document per markup, in order, made by the running office (started when needed).
// Work files go to a private temporary folder that is removed afterwards. Throws quor::Error.
QList<MadeDoc> MakeWordDocs(const QStringList& markups);

} // namespace quor::makebank

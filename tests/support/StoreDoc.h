#pragma once
// A question document made by the office and put into the open bank's content store, and read back.
// Header-only: only the executables that link the core and the office layer include it.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "platform/office/WordDoc.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QString>
#include <QTemporaryDir>

namespace quor::test {

// The bytes of a Word 97 file of text (paragraphs split at "\r"), as the bank stores them.
inline QByteArray wordFileBytes(const QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.doc"));
    office::WordDoc d = office::WordDoc::createHidden();
    d.setText(text);
    d.saveAsWord97(path);
    d.close();
    return fileBytes(path);
}

// Stores a one-paragraph Word document as question (or, with StoreKind::Sjk, paper) id's question
// ("ti") or answer ("da") document.
inline void storeDoc(qint64 id, const QString& kind, const QString& text, StoreKind store = StoreKind::Dat)
{
    StoreDocBytes(ProgramBank(), store, id, kind, wordFileBytes(text));
}

// The stored question ("ti") or answer ("da") document of question (or paper) id as text; empty when
// there is none.
inline QString storedText(qint64 id, const QString& kind, StoreKind store = StoreKind::Dat)
{
    DocFetch f;
    const bool found = store == StoreKind::Sjk ? GetDocSJ(ProgramBank(), f, id, QStringLiteral("test"))
                                               : GetDoc(ProgramBank(), f, id, QStringLiteral("test"));
    if (!found)
        return {};
    const QString file = kind == QStringLiteral("da") ? f.daFile : f.tiFile;
    if (file.isEmpty())
        return {};
    office::WordDoc d = office::WordDoc::open(file);
    const QString text = d.text().trimmed();
    d.close();
    return text;
}

} // namespace quor::test

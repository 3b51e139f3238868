#pragma once
// A question document made by the office and put into the open bank's content store.
// Header-only: only the executables that link the core and the office layer include it.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "platform/office/WordDoc.h"
#include "support/FixtureStore.h"

#include <QString>
#include <QTemporaryDir>

namespace quor::test {

// Stores a one-paragraph Word document as question id's question ("ti") or answer ("da") document.
inline void storeDoc(qint64 id, const QString& kind, const QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.doc"));
    office::WordDoc d = office::WordDoc::createHidden();
    d.setText(text);
    d.saveAsWord97(path);
    d.close();
    StoreDocBytes(StoreKind::Dat, id, kind, fileBytes(path));
}

} // namespace quor::test

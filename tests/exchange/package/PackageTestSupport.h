#pragma once
// A bank with stored questions and papers, and packages written from it.
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "exchange/PackageExport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "support/FileBytes.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace quor::test {

inline QString packageTemplate()
{
    return QFileInfo(FixtureBank::templatePath()).absolutePath() + QStringLiteral("/MYUDB.dll");
}

// The stored block of a document as its container holds it.
inline QByteArray containerBlock(StoreKind kind, const DocIndexRecord& rec, double pos, double len)
{
    return fileBytes(BinPath(ProgramBank(), kind, rec.binNo)).mid(qint64(pos) - PosShift(ProgramBank(), kind) - 1, qint64(len) + 1);
}

// Adds an item with its documents; source goes to 试题来源.
inline qint64 addItem(FixtureStoreBank& bank, const QString& table, int tiBytes, std::optional<int> daBytes,
                      const QString& source = QString())
{
    const qint64 id = bank.addRow(table, QStringLiteral("答案%1").arg(tiBytes));
    ProgramBank().DBCn.execute(QStringLiteral("UPDATE %1 SET 试题来源=?, 教材版本=?, 题号=? WHERE 库编号=?").arg(table),
                 {source, QStringLiteral("人教版"), id * 10, id});
    const StoreKind kind = table == QLatin1String("sjk") ? StoreKind::Sjk : StoreKind::Dat;
    std::optional<QByteArray> answer;
    if (daBytes)
        answer = docBytes(*daBytes, char(id + 40));
    StoreItemDocs(ProgramBank(), kind, id, docBytes(tiBytes, char(id)), answer, 0);
    return id;
}

} // namespace quor::test

#pragma once
// The question list's pinyin order of types without a collation in the bank's schema: timu keeps
// each row's zh sort key of 题型 in the column 题型序 (zh_key, platform/db), and the index
// timu_题型序 serves the whole bank's list in that order. The stock sqlite3 tool then reads and
// checks a bank. Every program write of 题型 keeps the key through KeepTypeKeys.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

namespace quor {
namespace db {
class Database;
}

// The key column's name.
extern const QString TypeKeyColumn;

// The name of the earlier builds' type index (timu's 题型 under the zh collation), which the
// opening drops where it finds that index under it.
extern const QString FormerTypeIndex;

// Sets the key of the rows of timu that `where` selects (a condition on timu's columns) where it
// is not their type's; runs inside the caller's transaction.
void KeepTypeKeys(db::Database& db, const db::Query& where);

// At a bank's opening: a bank without the key (made or last opened by an older build) gets it, its
// indexes and no collation index (another index of that index's name is left as it is), in one
// transaction; keys that another tool left stale (a type
// written without its key) are set again, found by a few index seeks per distinct type. A bank
// that cannot be written is left as it is.
void EnsurePlainTypeOrder(db::Database& db);

// At a bank's opening: indexes that builds registering their own NOCASE (one folding every letter's
// case) wrote are out of the engine's order for every other tool; they are rebuilt once, in one
// transaction, and the bank is marked (a bit of PRAGMA user_version) as indexed by the engine's
// own NOCASE. A bank that cannot be written is left as it is.
void EnsureStockIndexOrder(db::Database& db);

// Sets again the keys that no longer match their type (found by a few index seeks per distinct
// type), in one transaction: after a statement the user typed, which may write any type.
void RepairTypeKeys(db::Database& db);

// Before a list sorted by the key: when another program (or a statement the user typed) wrote the
// bank since this connection last checked (Database::writtenSince), the keys it left stale are set
// again. Errors leave the keys as they are.
void KeepTypeKeysCurrent(db::Database& db);

// True when the bank of db has the key column (a read-only bank of an older build has none).
bool HasTypeKeys(db::Database& db);

// The columns of timu as the windows show them: without the key column.
QStringList TimuFields(db::Database& db);

} // namespace quor

#include "core/bank/TypeKeys.h"

#include "platform/db/Database.h"

namespace quor {

const QString TypeKeyColumn = QStringLiteral("题型序");
const QString FormerTypeIndex = QStringLiteral("timu_题型_zh");

namespace {

bool hasIndex(db::Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=?"), {name}).toInt() > 0;
}

// True when the index under the earlier builds' name is theirs: on timu, of 题型 alone under the zh
// collation, whole and not unique. Another tool's index of that name is the teacher's.
bool hasFormerTypeIndex(db::Database& db)
{
    const QVariantList list =
        db.rows(QStringLiteral("select \"unique\", partial from pragma_index_list('timu') where name=?"),
                {FormerTypeIndex})
            .value(0);
    if (list.size() != 2 || list[0].toInt() != 0 || list[1].toInt() != 0)
        return false;
    const QList<QVariantList> keys =
        db.rows(QStringLiteral("select cid, name, lower(coll) from pragma_index_xinfo(?) where key=1"),
                {FormerTypeIndex});
    return keys.size() == 1 && keys[0][0].toInt() >= 0 && keys[0][1].toString() == QStringLiteral("题型")
        && keys[0][2].toString() == QStringLiteral("zh");
}

// timu_题型 holds the key after the type, so that the keys of each type are found by seeks.
bool typeIndexHoldsKey(db::Database& db)
{
    return db.scalar(QStringLiteral("select count(*) from pragma_index_info('timu_题型') where name=?"), {TypeKeyColumn})
               .toInt() > 0;
}

void convert(db::Database& db, bool hasKey)
{
    db::Transaction t(db);
    if (!hasKey)
        db.execute(QStringLiteral("ALTER TABLE timu ADD COLUMN 题型序 BLOB"));
    KeepTypeKeys(db, db::Query(QStringLiteral("1")));
    if (hasFormerTypeIndex(db))
        db.execute(QStringLiteral("DROP INDEX ") + db::Database::quoteIdentifier(FormerTypeIndex));
    db.execute(QStringLiteral("DROP INDEX IF EXISTS timu_题型"));
    db.execute(QStringLiteral("CREATE INDEX timu_题型 ON timu (题型, 题型序)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS timu_题型序 ON timu (题型序)"));
    // Statistics like the other indexes have, so the planner weighs them as it weighs those.
    if (db.scalar(QStringLiteral("select count(*) from sqlite_master where name='sqlite_stat1'")).toInt() > 0) {
        db.execute(QStringLiteral("ANALYZE timu_题型"));
        db.execute(QStringLiteral("ANALYZE timu_题型序"));
    }
    t.commit();
}

// The types whose rows hold a key other than their type's: per distinct type (walked by index
// seeks), its smallest and largest key against the type's own.
QVariantList staleTypes(db::Database& db, bool& nullTypeStale)
{
    nullTypeStale =
        !db.scalar(QStringLiteral("select 1 from timu where 题型 is null and 题型序 is not null limit 1")).isNull();
    QVariantList stale;
    QVariant type = db.scalar(QStringLiteral("select 题型 from timu where 题型 is not null order by 题型 limit 1"));
    while (!type.isNull()) {
        const QVariant own = db.scalar(QStringLiteral("select zh_key(?)"), {type});
        const QVariant low =
            db.scalar(QStringLiteral("select 题型序 from timu where 题型=? order by 题型序 limit 1"), {type});
        const QVariant high =
            db.scalar(QStringLiteral("select 题型序 from timu where 题型=? order by 题型序 desc limit 1"), {type});
        if (low.isNull() || low.toByteArray() != own.toByteArray() || high.toByteArray() != own.toByteArray())
            stale << type;
        type = db.scalar(QStringLiteral("select 题型 from timu where 题型>? order by 题型 limit 1"), {type});
    }
    return stale;
}

} // namespace

void KeepTypeKeys(db::Database& db, const db::Query& where)
{
    db.execute(QStringLiteral("update timu set 题型序=zh_key(题型) where (") + where.sql
                   + QStringLiteral(") and 题型序 is not zh_key(题型)"),
               where.values);
}

bool HasTypeKeys(db::Database& db)
{
    return db.hasColumn(QStringLiteral("timu"), TypeKeyColumn);
}

namespace {

// The connection's mark of the keys' last check (Database::markChecked).
const QString kKeysChecked = QStringLiteral("type keys");

} // namespace

void RepairTypeKeys(db::Database& db)
{
    bool nullTypeStale = false;
    const QVariantList stale = staleTypes(db, nullTypeStale);
    if (stale.isEmpty() && !nullTypeStale)
        return;
    db::Transaction t(db);
    if (nullTypeStale)
        KeepTypeKeys(db, db::Query(QStringLiteral("题型 is null")));
    for (const QVariant& type : stale)
        KeepTypeKeys(db, db::Query(QStringLiteral("题型=?"), {type}));
    t.commit();
}

void EnsurePlainTypeOrder(db::Database& db)
{
    try {
        const qint64 at = db.foreignWrites();
        const bool hasKey = HasTypeKeys(db);
        if (!hasKey || hasFormerTypeIndex(db) || !hasIndex(db, QStringLiteral("timu_题型序")) || !typeIndexHoldsKey(db))
            convert(db, hasKey);
        else
            RepairTypeKeys(db);
        db.markChecked(kKeysChecked, at);
    } catch (const db::DbError&) {
        // A bank that cannot be written lists in the same order, by the collation of the statement.
    }
}

void KeepTypeKeysCurrent(db::Database& db)
{
    try {
        if (!db.isOpen() || !HasTypeKeys(db))
            return;
        if (!db.writtenSince(kKeysChecked))
            return;
        const qint64 at = db.foreignWrites();
        RepairTypeKeys(db);
        db.markChecked(kKeysChecked, at);
    } catch (const db::DbError&) {
        // Read-only, or busy with another writer: the list keeps the keys it has.
    }
}

void EnsureStockIndexOrder(db::Database& db)
{
    // Set once every NOCASE index has been rebuilt by the engine's own collation.
    constexpr qint64 kStockNocase = 1;
    try {
        const qint64 version = db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
        if (version & kStockNocase)
            return;
        db::Transaction t(db);
        db.execute(QStringLiteral("REINDEX NOCASE"));
        db.execute(QStringLiteral("PRAGMA user_version=") + QString::number(version | kStockNocase));
        t.commit();
    } catch (const db::DbError&) {
        // Read-only: its lookups go by the order it has, as every other reader's do.
    }
}

QStringList TimuFields(db::Database& db)
{
    QStringList names = db.columns(QStringLiteral("timu"));
    names.removeIf([](const QString& n) { return n.compare(TypeKeyColumn, Qt::CaseInsensitive) == 0; });
    return names;
}

} // namespace quor

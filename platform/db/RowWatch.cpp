// Database::watchRows: the engine's pre-update hook notes the watched table's changed rows, the
// commit hook refuses a commit that would leave some unflushed, the rollback hook forgets them.
#include "platform/db/Internal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
// The pre-update hook is declared only on request; Debian's library is built with it (the
// compile option ENABLE_PREUPDATE_HOOK), and a library without it fails at link time.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

namespace quor::db {

namespace {

bool sameValue(sqlite3_value* a, sqlite3_value* b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const bool text = type == SQLITE_TEXT;
        const void* pa = text ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void* pb = text ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(pa, pb, size_t(n)) == 0);
    }
    }
}

// An UPDATE that leaves every watched column as it was changes nothing derived from them.
bool watchedColumnChanged(sqlite3* db, const RowWatch& w)
{
    const int count = sqlite3_preupdate_count(db);
    for (const int c : w.columns) {
        sqlite3_value* before = nullptr;
        sqlite3_value* after = nullptr;
        if (c >= count || sqlite3_preupdate_old(db, c, &before) != SQLITE_OK
            || sqlite3_preupdate_new(db, c, &after) != SQLITE_OK || !sameValue(before, after))
            return true;
    }
    return false;
}

void onPreupdate(void* context, sqlite3* db, int op, const char* database, const char* table, sqlite3_int64 before,
                 sqlite3_int64 after)
{
    auto* w = static_cast<RowWatch*>(context);
    if (std::strcmp(database, "main") != 0 || sqlite3_stricmp(table, w->table.constData()) != 0)
        return;
    switch (op) {
    case SQLITE_INSERT: w->noted.insert(after); break;
    case SQLITE_DELETE: w->noted.insert(before); break;
    default:
        if (before == after && !watchedColumnChanged(db, *w))
            return;
        w->noted.insert(before);
        w->noted.insert(after);
    }
}

int onCommit(void* context)
{
    return static_cast<RowWatch*>(context)->noted.empty() ? 0 : 1;
}

void onRollback(void* context)
{
    static_cast<RowWatch*>(context)->noted.clear();
}

} // namespace

void installRowWatch(sqlite3* db, RowWatch* watch)
{
    sqlite3_preupdate_hook(db, watch ? onPreupdate : nullptr, watch);
    sqlite3_commit_hook(db, watch ? onCommit : nullptr, watch);
    sqlite3_rollback_hook(db, watch ? onRollback : nullptr, watch);
}

void flushRowWatch(Database& owner, RowWatch& watch)
{
    if (watch.noted.empty() || watch.flushing)
        return;
    QList<qint64> rowids(watch.noted.begin(), watch.noted.end());
    std::sort(rowids.begin(), rowids.end());
    watch.flushing = true;
    try {
        watch.flush(owner, rowids);
    } catch (...) {
        watch.flushing = false;
        throw;
    }
    watch.flushing = false;
    watch.noted.clear();
}

bool changesRows(const QString& sql)
{
    static const QRegularExpression writes(QStringLiteral("^\\s*(insert|update|delete|replace|with)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return writes.match(sql).hasMatch();
}

} // namespace quor::db

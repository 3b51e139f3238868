#pragma once
// What of a bank a statement typed into a query window may not touch, and what the window says
// when it refuses one.
#include "platform/db/Typed.h"

#include <QString>

namespace quor {

// The bank template's tables and indexes, and the search index's tables and triggers: never
// dropped, renamed or made anew by a typed statement, nor changed but for a column of a template
// table that the template does not have (another tool added it). The index's tables, the store's
// notes and the data-file markers (tkbz) are the program's to write; the notes keep the program's
// shape.
const db::OwnSchema& BankOwnSchema();

// A typed statement refused before it runs (db::typedStatementAllowed).
inline const QString kTypedRefused =
    QStringLiteral("查询窗口不能建立视图、触发器、虚拟表或临时表，也不能执行PRAGMA、ATTACH、DETACH和事务语句。"
                   "本程序自己的表、列、索引和触发器不能删除或改名，本程序自己保存的表（搜索索引、存储记录、"
                   "题库标记）不能写入，索引中也不能使用本程序的函数。");

} // namespace quor

#pragma once
// What of a bank a statement typed into a query window may not touch, and what the window says
// when it refuses one.
#include "core/bank/BankSchema.h"

#include <QString>

namespace quor {

// A typed statement refused before it runs (db::typedStatementAllowed).
inline const QString kTypedRefused =
    QStringLiteral("查询窗口不能建立视图、触发器、虚拟表或临时表，也不能执行PRAGMA、ATTACH、DETACH和事务语句。"
                   "本程序自己的表、列、索引和触发器不能删除或改名，本程序自己保存的表（搜索索引、存储记录、"
                   "题库标记）不能写入，索引中也不能使用本程序的函数。"
                   "本程序的表上的索引只能由列组成；执行后本程序不能再打开题库的语句（例如在表或索引中使用"
                   "JSON函数）也不能执行。");

} // namespace quor

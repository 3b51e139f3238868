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

// A typed statement giving a name the program reads a meaning into.
inline QString typedNameRefused()
{
    return QStringLiteral("rowid、oid和_rowid_是行号的名字，本程序的表中的列不能用它们命名；"
                          "%1是本程序自己的索引名，表和索引也不能用它命名。")
        .arg(BankOwnSchema().reservedNames.join(QStringLiteral("、")));
}

// A typed statement renaming another tool's column that hides the row numbers.
inline const QString kReservedColumnRenamed =
    QStringLiteral("本程序的表中名为rowid、oid或_rowid_的列是另一个程序加上的，它遮住了行号，不能改名，只能删除：\n"
                   "alter table 表名 drop column 列名");

} // namespace quor

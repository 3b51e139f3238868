/*
 * Storage for the open bank's globals; destruction in reverse order ends the recordsets before
 * DBCn.
 */
#include "core/bank/BankState.h"

namespace quor {

QString DBPath;
QString DBDir;
db::Database DBCn;

db::Recordset rsList;
db::Recordset rsSjk;
db::Recordset rsWork3;

int DatBinNo = 0;
int SjkBinNo = 0;

bool BankOpen = false;
QStringList FieldNames;
QString BankName;

} // namespace quor

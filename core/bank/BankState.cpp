#include "core/bank/BankState.h"

namespace quor {

QString DBPath;
QString DBDir;
db::Database DBCn;

db::Recordset rsList;
db::Recordset rsSjk;
db::Recordset rsWork1;
db::Recordset rsWork2;
db::Recordset rsWork3;
db::Recordset rsWork4;
db::Recordset rsWork5;
db::Recordset rsWork6;
db::Recordset rsWork7;
db::Recordset rsWork8;

int DatBinNo = 0;
int SjkBinNo = 0;

bool BankOpen = false;
QStringList FieldNames;
QString BankName;

} // namespace quor

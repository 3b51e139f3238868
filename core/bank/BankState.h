#pragma once
// Module state of the open bank: the one connection, the shared recordsets and the bank-wide values
// that every window reads. One instance for the program's run.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QStringList>

namespace quor {

// Full path of the bank file; set by whoever opens a bank before calling OpenDB.
extern QString DBPath;
// The bank's folder without a trailing separator; set by OpenDB. The content-store files lie there.
extern QString DBDir;
// The one connection to the open bank; each OpenDB reopens it on the new file (closed before the first).
extern db::Database DBCn;

// Shared recordsets, alive for the program's run. A user closes one with CloseRS before opening it
// on its own statement and closes it again when done.
extern db::Recordset rsList;  // the main window's current question list
extern db::Recordset rsSjk;   // the original-paper library's current list
extern db::Recordset rsWork3; // the work recordset of TestRepeat and SaveEditCell

// N of the current containers dat<N>.bin and sjk<N>.bin (tkbz rows 3 and 4), read by OpenDB.
extern int DatBinNo;
extern int SjkBinNo;

// True while a bank path has been taken; the bank check does nothing while it is false.
extern bool BankOpen;
// timu's field names by position 0 to 28, filled when a bank is loaded; empty before.
extern QStringList FieldNames;
// The open bank's name (tkbz row 2, "未命名题库" when empty).
extern QString BankName;

} // namespace quor

#pragma once
// The bank's schema as the program knows it, read once from the bank template: what the opening
// takes for a bank, and what of a bank a statement typed into a query window may not touch.
#include "platform/db/Typed.h"

namespace quor {

// The tables every bank has; a file without them is no bank.
const QStringList& BankTables();

// True when db's schema is a bank's as the opening takes it: plain tables and indexes and the
// search index's statements only, every table of the template, timu and sjk with the columns the
// program addresses by position, tkbz with its two. Reads the schema only.
bool IsBankSchema(const db::Database& db);

// The template's tables and indexes, and the search index's tables and triggers: never dropped,
// renamed or made anew by a typed statement, nor changed but for a column of a template table that
// the template does not have (another tool added it). The index's tables, the store's notes and
// the data-file markers (tkbz) are the program's to write and take no index; the notes keep the
// program's shape. A change is kept only where the bank, read as the opening reads it, passes
// IsBankSchema. No typed statement gives a column of the template's tables a row number's name
// (rowid, oid, _rowid_: the search index and the program's writes would take its values for the
// rows' numbers), nor a table or index a name the opening converts or drops.
const db::OwnSchema& BankOwnSchema();

struct OpenBank;

// BankOwnSchema with what of the open bank's files a typed statement may not touch: no file the
// program gives meaning to (IsBankFolderName) is written under its name by a VACUUM INTO in the
// bank's folder or a folder holding a bank's files, nor elsewhere but a bank file's (a teacher's
// backup); the numbers of timu and sjk stay past what the content store keeps documents under and
// what papers and slide sets name (KeptNumbers), and below MaxItemId.
db::OwnSchema BankTypedSchema(OpenBank& bank);

} // namespace quor

#pragma once
// Opening the bank database and the conventions for the shared recordsets on it; copying a blob
// field to a file and back (also linked by the projection program).
#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>

namespace quor {

// Opens the bank named by DBPath: sets DBDir, reopens DBCn on it and reads DatBinNo and SjkBinNo
// from tkbz rows 3 and 4. A missing file shows "题库文件不存在！" and changes nothing.
void OpenDB();

// Closes rs when it is open; does nothing otherwise.
void CloseRS(db::Recordset& rs);

// Writes the bytes of a blob field (a value of the current row) to path, replacing a file of
// that name. An empty or null field writes nothing and leaves a file at path as it was.
void GetBin(const QVariant& field, const QString& path);

// Makes the bytes of the file at path the value of the field of rs's current row. The caller
// updates the row.
void SaveBin(const QString& path, db::Recordset& rs, const QString& field);
void SaveBin(const QString& path, db::Recordset& rs, int field);

} // namespace quor

#pragma once
// Writing a resource package from the open bank: the header, the rows of the main window's question
// list and of the paper library's list, and each item's stored blocks copied byte for byte from the
// bank's containers (never decoded). No window here: FormDaoChu asks its questions, then calls this.
#include "core/bank/OpenBank.h"
#include "exchange/UDBinfo.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace quor::db {
class Recordset;
}

namespace quor::exchange {

inline const QString kPackageTemplate = QStringLiteral("MYUDB.dll");

struct PackageExportResult {
    int questions = 0;             // rows written to timu
    int papers = 0;                // rows written to sjk
    QList<qint64> leftOutQuestions; // 库编号 whose blocks are missing or cut short in the containers
    QList<qint64> leftOutPapers;
};

// The rows of list (null or closed: none) that an export writes: those not deleted since the list was
// read. Leaves list at the position it had.
int LiveRows(db::Recordset* list);

// Writes the package at target all or nothing: templatePath copied to a temporary file beside
// target, header and rows in one transaction, closed, synced and renamed over target. Any failure
// throws quor::Error, removes the temporary file and leaves an existing target as it was.
// questions / papers (either may be null or closed) are read from their first row to their last
// and left at the position they had. Rows deleted meanwhile are skipped; an item whose index record
// or blocks cannot be read whole from the containers is left out and listed in the result.
// The header is info with its counts (TMS, SJS) set to the rows written.
// Needs the open bank's store state (DBDir, the headers TestTk loaded).
PackageExportResult ExportPackage(OpenBank& bank, const QString& target, const QString& templatePath,
                                  const UDBinfo& info, const QString& subjectName, db::Recordset* questions,
                                  db::Recordset* papers);

} // namespace quor::exchange

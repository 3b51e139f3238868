#pragma once
// Bringing the questions and original papers of a resource package into the open bank (DBCn), all
// or nothing. Window-free: the caller asks the user and shows what the outcome says.
//
// Order of the writes: names are settled with queries only, and the rows' numbers marked as given in
// a transaction of their own; then, in one transaction on DBCn, the earlier import's rows are deleted
// (a repeated package), every block is appended to the current containers (a roll-over only before an
// item's first block) and every row is added; the containers are synced, then the index records
// written and synced, and the rows are committed with the completion time in the update record. A
// process that dies at any point leaves the whole import or none of it (the earlier import with its
// documents); a failure rolls the rows back, cuts every container back to its old length and puts the
// index records back.
#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace quor::exchange {

// What becomes of a paper (or a question source) whose name the bank already holds.
enum class PaperClash {
    Rename, // imported under the name followed by the date and time
    Skip,   // not imported
};

struct ImportRequest {
    db::Database* package = nullptr; // the package, opened read-only and checked
    QString packagePath;
    qint16 kmid = 0;      // subject id of the package's header
    QString weiYiBZ;      // unique id of the package's header
    PaperClash clash = PaperClash::Rename;
    // Asked once when the bank holds an earlier import of the package; false stops with nothing changed.
    std::function<bool()> confirmReplace;
    // Called now and then while rows are written: done of total items.
    std::function<void(int done, int total)> progress;
};

enum class ImportStatus {
    Done,
    OtherSubject,     // the package's subject is not the bank's
    Declined,         // the user kept the earlier import
    MissingContainer, // dat1.bin or sjk1.bin is missing: message holds the text to show
    Failed,           // message holds the cause
};

struct ImportOutcome {
    ImportStatus status = ImportStatus::Failed;
    QString message;
    QString packageName; // the name recorded in 升级 and on the rows
    int questions = 0;   // rows added
    int papers = 0;
    QStringList skippedSources; // the package's sources not imported because the bank holds the name
};

ImportOutcome ImportPackage(OpenBank& bank, const ImportRequest& request);

// value when no row of table has it in column, else value followed by the date and time in
// full-width brackets, then "（2）", "（3）" ... until that is free too. Empty for an empty value,
// without a query. Table and column are checked against the bank's schema.
QString GetDBWeiYiName(db::Database& bank, const QString& table, const QString& column, const QString& value);

// Sets the update record of id (added when missing) to the package name and state; nothing for an
// empty id.
void Set_SJB_ZT(db::Database& bank, const QString& id, const QString& packageName, const QString& state);

} // namespace quor::exchange

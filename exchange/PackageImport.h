#pragma once
// Bringing the questions and original papers of a resource package into the open bank (DBCn), all
// or nothing. Window-free: the caller asks the user and shows what the outcome says.
//
// Order of the writes: names are settled with queries only; then, in one transaction on DBCn, the
// earlier import's rows are deleted (a repeated package), the update record says "正在导入", every
// block is appended to the current containers (a roll-over only before an item's first block) and
// every row is added; the containers are synced and the transaction committed; only then are the
// index records of the committed rows written and synced, and the completion time recorded. A
// failure before the commit rolls the rows back and cuts every container back to its old length.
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
    // False only when the rows were committed but a later step failed: the update record then stays
    // "正在导入" and the next import of the package replaces what came in.
    bool bankUnchanged = true;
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

// The state an update record holds while its import has not finished.
inline const QString kImporting = QStringLiteral("正在导入");

} // namespace quor::exchange

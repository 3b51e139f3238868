#include "core/bank/BankSchema.h"

#include "core/bank/BankFiles.h"
#include "core/bank/ContentStore.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/StoreJournal.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Database.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cstdio>

namespace quor {

namespace {

// The template's tables with their columns (hidden and generated ones too, in order) and its
// indexes; nothing when the template cannot be read (then every column of those tables counts as
// the program's).
struct TemplateSchema {
    QHash<QString, QStringList> columns;
    QStringList indexes;
};

TemplateSchema readTemplate()
{
    TemplateSchema out;
    try {
        db::Database tk;
        tk.openReadOnly(os::resolveNoCase(os::appDir(), QStringLiteral("MYTK.dll")), true);
        for (const QString& table : BankTables()) {
            QStringList names;
            for (const QVariant& name : tk.column(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {table}))
                names << name.toString();
            out.columns.insert(table, names);
        }
        for (const QVariant& name :
             tk.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")))
            out.indexes << name.toString();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "quor: the bank template cannot be read: %s\n", qPrintable(e.text()));
        out = {};
    }
    return out;
}

// A bank file's name (.TDB, .MDB) or its backup's (.bak), in any case.
bool backupName(const QString& name)
{
    static const QRegularExpression bank(QStringLiteral("\\.(tdb|mdb)(\\.bak)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return bank.match(name).hasMatch();
}

// True when the folder holds a file of a name a bank's folder gives meaning to (a bank, its store,
// what lies beside them), or cannot be listed.
bool holdsBankFiles(const QString& dir)
{
    const QDir folder(dir);
    if (!folder.exists())
        return false; // nothing is written there
    if (!QFileInfo(dir).isReadable())
        return true;
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(names.begin(), names.end(), [](const QString& name) { return IsBankFolderName(name); });
}

} // namespace

const QStringList& BankTables()
{
    static const QStringList tables{
        QStringLiteral("tkbz"),     QStringLiteral("timu"),     QStringLiteral("sjk"),          QStringLiteral("组卷"),
        QStringLiteral("投影片"),   QStringLiteral("组卷设置"), QStringLiteral("自动组卷设置"), QStringLiteral("章节"),
        QStringLiteral("知识点"),   QStringLiteral("整卷"),     QStringLiteral("dtxx"),         QStringLiteral("题型"),
        QStringLiteral("难度"),     QStringLiteral("考试类型"), QStringLiteral("年级"),         QStringLiteral("科类"),
        QStringLiteral("试题属性"), QStringLiteral("升级")};
    return tables;
}

bool IsBankSchema(const db::Database& db)
{
    if (!db.hasPlainSchema(BankTables(), SearchIndexStatements(db)))
        return false;
    // Columns are addressed by position (TimuColumn).
    return db.columns(QStringLiteral("timu")).size() >= TimuColumnCount
        && db.columns(QStringLiteral("sjk")).size() >= TimuColumnCount
        && db.hasColumn(QStringLiteral("tkbz"), QStringLiteral("编号"))
        && db.hasColumn(QStringLiteral("tkbz"), QStringLiteral("id"));
}

const db::OwnSchema& BankOwnSchema()
{
    static const db::OwnSchema own = [] {
        const TemplateSchema tk = readTemplate();
        db::OwnSchema s;
        s.objects = BankTables() + tk.indexes;
        // The index with its tables and triggers, the store's notes and identity: the program's to write.
        s.keptTables =
            SearchIndexTables() + QStringList{kRecordNotesTable, kStoreIdentityTable, QStringLiteral("tkbz")};
        s.objects << SearchIndexTables() << SearchIndexTriggers() << kRecordNotesTable << kStoreIdentityTable;
        // A column another tool added to a template table is the teacher's.
        s.columns = tk.columns;
        s.shapes.insert(kRecordNotesTable, RecordNotesSchema());
        // The content store keeps documents under these tables' numbers.
        s.numbered = {QStringLiteral("timu"), QStringLiteral("sjk")};
        s.opens = [](db::Database& db) { return IsBankSchema(db); };
        s.reservedColumns = QStringList{QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")};
        s.reservedNames = QStringList{FormerTypeIndex};
        return s;
    }();
    return own;
}

db::OwnSchema BankTypedSchema(OpenBank& bank)
{
    db::OwnSchema own = BankOwnSchema();
    own.files = [bankPath = bank.DBPath](const QString& path) {
        if (IsBankFolderFile(bankPath, path))
            return true;
        const QFileInfo file(path);
        if (!IsBankFolderName(file.fileName()))
            return false;
        // A teacher's backup under a bank file's name goes into a folder that holds no bank; any other
        // name of ours, or a folder with a bank's files, is refused.
        return !backupName(file.fileName()) || holdsBankFiles(file.absolutePath());
    };
    own.keptNumbers = [&bank](const QString& table) {
        return KeptNumbers(bank, table == QLatin1String("sjk") ? StoreKind::Sjk : StoreKind::Dat);
    };
    own.numberLimit = MaxItemId;
    return own;
}

} // namespace quor

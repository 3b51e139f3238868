/*
 * Creates a new question bank from a template database, fresh store files and an optional workbook
 * of chapters, points and lists. The path and workbook functions prepare and check the request;
 * BuildNewBank then assembles everything in a work folder, fills the database in one transaction
 * and reads the result back. Only a set that passed these checks is swapped into place, and an
 * open bank at the same path is released just before that. Problems found on the way are thrown as
 * Error.
 */
#include "maintenance/NewBank.h"

#include "core/bank/BankFiles.h"
#include "core/bank/BankReplace.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/NewBankFiles.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/bank/StoreJournal.h"
#include "platform/db/Database.h"
#include "platform/office/SheetDoc.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Guid.h"
#include "platform/os/TestPoints.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quor {

namespace {

// Marks a named stage of the build, so that a test can step in between two of them.
void hook(const QString& step)
{
    ReachTestPoint(TestPoint::NewBank, step);
}

constexpr int kLastRow = 70000;
constexpr int kBlockRows = 2000;

// Turns a cell into bank text. Null gives an empty string, doubles go through NumText, and an
// apostrophe becomes the prime character U+2032, so "a'b" is stored as "a′b".
QString cellText(const QVariant& v)
{
    QString t;
    if (!v.isValid() || v.isNull())
        return t;
    t = v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
    t.replace(u'\'', QChar(0x2032));
    return t;
}

// Rows 2 on of columns first..first+count-1 until the first row whose first column is empty.
QList<QStringList> readRows(const office::SheetDoc& book, int sheet, int first, int count)
{
    QList<QStringList> out;
    for (int row = 2; row <= kLastRow; row += kBlockRows) {
        // Keeps the last block within the limit: the block starting at row 68002 reads 1999 rows
        // and ends exactly at 70000.
        const int n = std::min(kBlockRows, kLastRow - row + 1);
        const QList<QVariantList> block = book.cells(sheet, row, first, n, count);
        for (const QVariantList& r : block) {
            QStringList texts;
            for (int c = 0; c < count; ++c)
                texts << cellText(r.value(c));
            if (texts.first().isEmpty())
                return out;
            out << texts;
        }
        // Fewer rows than asked for means the sheet has ended, so no further block is requested.
        if (block.size() < n)
            return out;
    }
    return out;
}

bool folderHasStoreFiles(const QString& dir)
{
    const QStringList names = QDir(dir).entryList(QDir::Files);
    return std::any_of(names.cbegin(), names.cend(), IsStoreFileName);
}

// A target that cannot become a bank file: a folder, or a file in a folder that does not exist.
QString targetRefusal(const QString& path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return kBankPathIsFolder;
    if (!target.absoluteDir().exists())
        return kNoBankFolder;
    return {};
}

} // namespace

QString NewBankPath(const QString& typed)
{
    // A folder is returned unchanged, so that the later check can name it as a folder; with an
    // extension added it would pass for a new file.
    if (typed.isEmpty() || QFileInfo(typed).isDir())
        return typed;
    return WithFilterExtension(typed, TDBFilter);
}

const QStringList& LookupTables()
{
    static const QStringList tables{QStringLiteral("题型"), QStringLiteral("难度"), QStringLiteral("考试类型"),
                                    QStringLiteral("年级"), QStringLiteral("科类"), QStringLiteral("试题属性")};
    return tables;
}

// Joins the two numbers as text and reads the leading integer. Stage 1 and subject 2 give "12", so
// 12, or 42 with oldSystem. Stage 0 and subject -5 give "0-5", of which only 0 is read.
std::optional<int> NewBankSubjectId(int stage, int subject, bool oldSystem)
{
    static const QRegularExpression lead(QStringLiteral("^-?[0-9]*"));
    const QString text = QString::number(stage) + QString::number(subject);
    const QString digits = lead.match(text).captured(0);
    int id = digits == QLatin1String("-") ? 0 : digits.toInt();
    if (id == -1)
        id = 0;
    if (oldSystem)
        id += 30;
    // The id is later stored as one byte. Stage 2 and subject 56 would give 256, which does not
    // fit, so there is no id.
    if (id < 0 || id > 255)
        return std::nullopt;
    return id;
}

QString BadListTableText(int column, const QString& name)
{
    return QStringLiteral("信息文件“其它”表第 %1 列的表名“%2”不是题库的属性表，题库未创建！").arg(column).arg(name);
}

// Reads at most the first three sheets and recognises them by name, so their order does not matter
// and an absent one leaves its part empty. The workbook is closed on success and on error alike.
BankWorkbook ReadBankWorkbook(const QString& path)
{
    BankWorkbook out;
    office::SheetDoc book = office::SheetDoc::open(path, false);
    try {
        const QStringList names = book.sheetNames();
        for (int s = 1; s <= std::min(3, int(names.size())); ++s) {
            const QString& name = names[s - 1];
            if (name == QStringLiteral("章节")) {
                out.chapters = readRows(book, s, 1, 3);
            } else if (name == QStringLiteral("知识点")) {
                for (const QStringList& r : readRows(book, s, 1, 1))
                    out.points << r.first();
            } else if (name == QStringLiteral("其它")) {
                // Row 1 of this sheet names one list table per column, with the entries below it.
                // The first empty heading ends the lists, even if later columns are filled.
                const QVariantList heads = book.cells(s, 1, 1, 1, 255).value(0);
                for (int c = 1; c <= 255; ++c) {
                    const QString table = cellText(heads.value(c - 1));
                    if (table.isEmpty())
                        break;
                    // An unknown table name stops the whole read, with its column for the message,
                    // before any bank is created.
                    if (!LookupTables().contains(table))
                        throw Error(BadListTableText(c, table));
                    QStringList entries;
                    for (const QStringList& r : readRows(book, s, c, 1))
                        entries << r.first();
                    out.lists.append({table, entries});
                }
            }
        }
    } catch (...) {
        book.close();
        throw;
    }
    book.close();
    return out;
}

// Returns the reason a path cannot be used, or an empty text. An existing bank file may be
// replaced together with its store files.
QString NewBankRefusal(const QString& path)
{
    if (path.trimmed().isEmpty())
        return kNoBankPath;
    if (const QString refusal = targetRefusal(path); !refusal.isEmpty())
        return refusal;
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    if (!target.exists()) {
        // Store files without the target bank file are taken to belong to another bank, so the new
        // one must not be put among them.
        if (folderHasStoreFiles(dir.path()))
            return kOtherBankFolder;
    }
    if (!OtherBankFiles(path).isEmpty())
        return kOtherBankFolder;
    return {};
}

// True when creating the bank would take the place of something: the bank file itself or store
// files in its folder.
bool NewBankReplaces(const QString& path)
{
    const QFileInfo target(path);
    return target.exists() || folderHasStoreFiles(target.absolutePath());
}

// Nothing at the target is replaced until the new set has been built and read back. releaseBank is
// called only when the target is the bank now open.
void BuildNewBank(OpenBank& bank, const NewBankRequest& request, const QString& templatePath,
                  const std::function<void()>& releaseBank)
{
    // Both refusals come before the work folder is used, so a missing template or an unusable
    // target leaves nothing half built.
    if (!QFileInfo(templatePath).isFile())
        throw Error(QStringLiteral("系统文件丢失，请重新下载完整版本！"));
    if (const QString refusal = targetRefusal(request.path); !refusal.isEmpty())
        throw Error(refusal);
    const QString bankFile = QFileInfo(request.path).absoluteFilePath();
    const QString dbName = QFileInfo(bankFile).fileName();
    BankReplace replace(bank, bankFile, false);
    const QString work = replace.workDir();
    WriteWholeFile(work + u'/' + dbName, ReadWholeFile(templatePath));
    hook(QStringLiteral("template"));
    // The cast keeps only the low byte, so subjectId must lie in 0 to 255, the range
    // NewBankSubjectId returns.
    CreateStoreFiles(work, quint8(request.subjectId));
    hook(QStringLiteral("store"));
    {
        // The block ends this connection before the checks open the file again, so they read what
        // was really written.
        db::Database conn;
        conn.open(work + u'/' + dbName);
        db::Transaction t(conn);
        conn.execute(QStringLiteral("update tkbz set id=? where 编号=1"), {os::newGuid()});
        conn.execute(QStringLiteral("update tkbz set id=? where 编号=2"), {request.name});
        // The store is the one made here, whatever the template file recorded of its own (a bank
        // put in its place): its first data files, no notes of another store's writes, its key blocks.
        conn.execute(QStringLiteral("update tkbz set id='1' where 编号 in (3, 4)"));
        DropStoreJournal(conn);
        StoreHeads heads;
        // The key blocks are taken from the store files just created, so those files must exist
        // before this transaction and must not be created again after it.
        if (const QString refusal = ReadStoreHeads(work, heads); !refusal.isEmpty())
            throw Error(refusal);
        RecordStoreIdentity(conn, {{StoreKind::Dat, heads.key[0]}, {StoreKind::Sjk, heads.key[2]}});
        if (request.workbook) {
            for (const QStringList& r : request.workbook->chapters)
                conn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
                             {r.value(0), r.value(1), r.value(2)});
            for (const QString& p : request.workbook->points)
                conn.execute(QStringLiteral("insert into 知识点 (知识点) values (?)"), {p});
            for (const auto& [table, entries] : request.workbook->lists) {
                // Only the six lookup tables; the name is checked against the schema as well.
                if (!LookupTables().contains(table))
                    throw Error(BadListTableText(0, table));
                // Names cannot be bound as values, so the table name is checked and the column
                // name quoted. The entry goes into the table's second column, index 1; the number
                // column before it is left to the database.
                const QString sql = QStringLiteral("insert into %1 (%2) values (?)")
                                        .arg(conn.checkedTable(table), db::Database::quoteIdentifier(conn.columns(table).value(1)));
                for (const QString& e : entries)
                    conn.execute(sql, {e});
            }
        }
        t.commit();
        conn.close();
    }
    hook(QStringLiteral("filled"));
    // The new set reads as a bank before anything in place changes.
    {
        db::Database conn;
        conn.open(work + u'/' + dbName);
        // quick_check answers "ok" for a sound SQLite file. The test for timu catches a file that
        // is a valid database but no question bank.
        if (conn.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok") || !conn.hasTable(QStringLiteral("timu")))
            throw Error(QStringLiteral("新题库检查失败：") + work);
    }
    // Used twice: on the work folder before the swap, and on the target folder through the
    // callback given to swap.
    auto checkStore = [](const QString& dir) {
        if (const QString bad = UnsoundFirstStoreFile(dir); !bad.isEmpty())
            throw Error(QStringLiteral("新题库检查失败：") + bad);
    };
    checkStore(work);
    hook(QStringLiteral("verified"));
    // Both paths are made absolute before they are compared, so a relative spelling of the open
    // bank's path is still recognised.
    const bool isOpenBank =
        bank.BankOpen && bank.DBCn.isOpen() && QFileInfo(bank.DBCn.path()).absoluteFilePath() == bankFile;
    // Released as late as possible: if the build or a check fails, the user's open bank has not
    // been closed.
    if (isOpenBank && releaseBank)
        releaseBank();
    replace.swap([&] { checkStore(QFileInfo(bankFile).absolutePath()); });
    // Reached only when the swap and its check raised no error, so the old files are kept until
    // then.
    replace.removeOld();
}

} // namespace quor

#include "core/bank/BankFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace quor {

namespace {

const QString kJournalSuffix = QStringLiteral(".replace");
const QString kBuildSuffix = QStringLiteral(".new");

bool matches(const QString& pattern, const QString& name)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(name).hasMatch();
}

// The folder's device and inode; false when it cannot be looked at.
bool folderIdentity(const QString& path, dev_t& dev, ino_t& ino)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

// The data file number of name for either kind; 0 when it is none.
int anyDataFileNumber(const QString& name)
{
    return qMax(DataFileNumber(name, StoreKind::Dat), DataFileNumber(name, StoreKind::Sjk));
}

} // namespace

QString StoreKindName(StoreKind kind)
{
    return kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("dat");
}

QString IndexFileName(StoreKind kind)
{
    return StoreKindName(kind) + QStringLiteral(".cdx");
}

QString DataFileName(StoreKind kind, int no)
{
    return StoreKindName(kind) + QString::number(no) + QStringLiteral(".bin");
}

QString DataFileBuildName(StoreKind kind, int no)
{
    return QLatin1Char('.') + DataFileName(kind, no) + kBuildSuffix;
}

int DataFileNumber(const QString& name, StoreKind kind)
{
    // The decimal number without leading zeros, as a roll-over names it.
    static const QRegularExpression dat(QStringLiteral("^dat([1-9][0-9]{0,4})\\.bin$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sjk(QStringLiteral("^sjk([1-9][0-9]{0,4})\\.bin$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = (kind == StoreKind::Sjk ? sjk : dat).match(name);
    if (!m.hasMatch())
        return 0;
    const int no = m.captured(1).toInt();
    return no <= MaxBinNo ? no : 0;
}

QStringList FirstStoreFileNames()
{
    return {IndexFileName(StoreKind::Dat), DataFileName(StoreKind::Dat, 1), IndexFileName(StoreKind::Sjk),
            DataFileName(StoreKind::Sjk, 1)};
}

bool IsStoreFileName(const QString& name)
{
    return name.compare(IndexFileName(StoreKind::Dat), Qt::CaseInsensitive) == 0
        || name.compare(IndexFileName(StoreKind::Sjk), Qt::CaseInsensitive) == 0 || anyDataFileNumber(name) > 0;
}

QString BankLockName(const QString& bankName)
{
    return QLatin1Char('.') + bankName + QStringLiteral(".lock");
}

QString SearchStampName(const QString& bankName)
{
    return QLatin1Char('.') + bankName + QStringLiteral(".search");
}

QString ReplaceJournalName(const QString& bankName)
{
    return QLatin1Char('.') + bankName + kJournalSuffix;
}

QString ReplaceJournalTempName(const QString& bankName)
{
    return ReplaceJournalName(bankName) + QStringLiteral(".tmp");
}

bool IsBankFolderName(const QString& name, const QString& bankName)
{
    // A bank file and what lies beside it under its name; the bank's own file whatever its ending.
    static const QString companions = QStringLiteral("(-journal|-wal|-shm|\\.bak)?$");
    if ((!bankName.isEmpty() && matches(QStringLiteral("^") + QRegularExpression::escape(bankName) + companions, name))
        || matches(QStringLiteral("\\.(tdb|mdb)") + companions, name) || IsStoreFileName(name))
        return true;
    // A data file being built.
    if (name.startsWith(u'.') && name.endsWith(kBuildSuffix, Qt::CaseInsensitive)
        && anyDataFileNumber(name.mid(1, name.size() - 1 - kBuildSuffix.size())) > 0)
        return true;
    // Hidden beside a bank: its lock (the store's lock too), its search stamp, its replacement
    // journal and that journal's temporary.
    return matches(QStringLiteral("^\\..+\\.(lock|search|replace|replace\\.tmp)$"), name);
}

bool IsBankFolderFile(const QString& bankPath, const QString& path)
{
    const QFileInfo file(path);
    // The bank as named, and the file a linked bank is.
    QList<QFileInfo> banks{QFileInfo(bankPath)};
    if (const QString real = banks[0].canonicalFilePath(); !real.isEmpty())
        banks << QFileInfo(real);
    dev_t dev = 0;
    ino_t ino = 0;
    if (!folderIdentity(file.absolutePath(), dev, ino))
        return false; // no folder there: nothing is written
    for (const QFileInfo& bank : banks) {
        dev_t d = 0;
        ino_t i = 0;
        if (IsBankFolderName(file.fileName(), bank.fileName()) && folderIdentity(bank.absolutePath(), d, i) && d == dev
            && i == ino)
            return true;
    }
    return false;
}

QStringList OtherBankFiles(const QString& bankPath)
{
    const QFileInfo bank(bankPath);
    // A hidden bank file (a teacher's ".backup.TDB") shares the store as much as any other; the
    // patterns match in any case.
    QStringList others = bank.absoluteDir().entryList({QStringLiteral("*.tdb"), QStringLiteral("*.mdb")},
                                                      QDir::Files | QDir::Hidden, QDir::Name);
    others.removeAll(bank.fileName());
    return others;
}

} // namespace quor

#include "core/bank/BankFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace quor {

namespace {

const QString kJournalSuffix = QStringLiteral(".replace");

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

} // namespace

QString ReplaceJournalName(const QString& dbName)
{
    return QLatin1Char('.') + dbName + kJournalSuffix;
}

QString ReplaceJournalTempName(const QString& dbName)
{
    return ReplaceJournalName(dbName) + QStringLiteral(".tmp");
}

bool IsStoreFileName(const QString& name)
{
    static const QRegularExpression store(QStringLiteral("^(dat\\.cdx|sjk\\.cdx|dat[0-9]+\\.bin|sjk[0-9]+\\.bin)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return store.match(name).hasMatch();
}

bool IsBankFolderName(const QString& name, const QString& bankName)
{
    // A bank file and what lies beside it under its name; the bank's own file whatever its ending.
    static const QString companions = QStringLiteral("(-journal|-wal|-shm|\\.bak)?$");
    if (matches(QStringLiteral("^") + QRegularExpression::escape(bankName) + companions, name)
        || matches(QStringLiteral("\\.(tdb|mdb)") + companions, name) || IsStoreFileName(name))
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

} // namespace quor

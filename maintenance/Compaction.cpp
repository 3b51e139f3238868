#include "maintenance/Compaction.h"

#include "core/bank/BankFiles.h"
#include "core/bank/BankReplace.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/StoreJournal.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/TestPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quor {

namespace {

void hook(const QString& step)
{
    ReachTestPoint(TestPoint::Compaction, step);
}

QString tableOf(int k)
{
    return k == 0 ? QStringLiteral("timu") : QStringLiteral("sjk");
}

QString binName(int k, int no)
{
    return DataFileName(k == 0 ? StoreKind::Dat : StoreKind::Sjk, no);
}

QString cdxName(int k)
{
    return IndexFileName(k == 0 ? StoreKind::Dat : StoreKind::Sjk);
}

// The header and key block a store file starts with (33 + N bytes, N from its own header); empty
// when it holds none whole.
QByteArray soundHead(const QString& path)
{
    QFile f(path);
    OpenStoreFile(f, QIODevice::ReadOnly);
    const QByteArray head = ReadAt(f, 0, ContainerHeader::Size);
    const qint16 n = ContainerHeader::fromBytes(head).keyLen;
    if (n < ContainerHeader::ShiftKeyByte || f.size() < ContainerHeader::Size + n)
        return {};
    return ReadAt(f, 0, ContainerHeader::Size + n);
}

QByteArray containerHead(const QString& path)
{
    const QByteArray head = soundHead(path);
    if (head.isEmpty())
        throw Error(QStringLiteral("题库文件已损坏：") + path);
    return head;
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

qint64 setBytes(OpenBank& bank, const QString& dir)
{
    qint64 total = 0;
    for (const QString& n : BankSetFiles(dir, QFileInfo(bank.DBPath).fileName()))
        total += fileSize(dir + u'/' + n);
    return total;
}

constexpr qint64 kWritebackChunk = 32 << 20;
// Neighbouring documents are read and written together, up to this many bytes at a time.
constexpr qint64 kRunBytes = 16 << 20;

struct Copied {
    QByteArray cdx[2];
    std::exception_ptr error;
};

class Fd {
public:
    Fd(const QString& path, int flags) : m_path(path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw Error((flags & O_CREAT ? QStringLiteral("无法建立文件：") : QStringLiteral("无法读取文件：")) + path);
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void readAt(char* to, qint64 n, qint64 at) const
    {
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, to, size_t(n), at);
            if (got <= 0)
                throw Error(QStringLiteral("无法读取文件：") + m_path);
            to += got;
            at += got;
            n -= got;
        }
    }
    void writeAt(const char* from, qint64 n, qint64 at) const
    {
        while (n > 0) {
            const ssize_t put = ::pwrite(m_fd, from, size_t(n), at);
            if (put <= 0)
                throw Error(WriteFailureText(put < 0 ? errno : ENOSPC, m_path));
            from += put;
            at += put;
            n -= put;
        }
    }
    int fd() const { return m_fd; }

private:
    QString m_path;
    int m_fd = -1;
};

// Where a copied document went, for the check of the rewritten index.
struct Placed {
    int bin;
    qint64 pos; // 0-based offset in the new data file
};

// The rewritten index against where the copy put each document, and each new data file's size
// against what was written: the copy is checked without reading it again (the kernel reported
// every write in full, and a byte read back would come from the page cache the write filled).
void checkPlacements(const CompactionCheck::Side& s, const std::vector<Placed>& placed, const QByteArray& cdx,
                     const QString& work, int k)
{
    if (placed.size() != s.docs.size())
        throw Error(QStringLiteral("压缩后的索引校验失败：") + work + u'/' + cdxName(k));
    for (size_t i = 0; i < s.docs.size(); ++i) {
        const CompactionCheck::Doc& d = s.docs[i];
        const DocIndexRecord rec =
            DocIndexRecord::fromBytes(cdx.mid(s.headLen + (d.id - 1) * DocIndexRecord::Size, DocIndexRecord::Size));
        const double pos = d.answer ? rec.daPos : rec.tiPos;
        const double len = d.answer ? rec.daLen : rec.tiLen;
        if (rec.binNo != placed[i].bin || pos != double(placed[i].pos + 1 + s.shift) || qint64(len) + 1 != d.size)
            throw Error(QStringLiteral("压缩后的索引校验失败：") + work + u'/' + cdxName(k));
    }
}

// Copies the live documents container by container into work, in their old order, and rewrites the
// index files in memory; then checks the index against where each document went.
void copyDocuments(OpenBank& bank, const CompactionCheck& check, const QString& work, Copied& out,
                   std::atomic<qint64>& done)
{
    try {
        for (int k = 0; k < 2; ++k) {
            const CompactionCheck::Side& s = check.side[k];
            // Rows keep their records; every other record is emptied.
            QByteArray cdx = s.cdx;
            const QByteArray empty = DocIndexRecord().toBytes();
            const qint64 records = (cdx.size() - s.headLen) / DocIndexRecord::Size;
            for (qint64 i = 0; i < records; ++i) {
                if (!std::binary_search(s.ids.cbegin(), s.ids.cend(), i + 1))
                    cdx.replace(s.headLen + i * DocIndexRecord::Size, DocIndexRecord::Size, empty);
            }
            std::vector<Placed> placed;
            placed.reserve(s.docs.size());
            std::vector<char> buf;
            size_t next = 0;
            for (int bin = 1; bin <= s.binCount; ++bin) {
                const QString src = BinPath(bank, k == 0 ? StoreKind::Dat : StoreKind::Sjk, bin);
                const QString dst = work + u'/' + binName(k, bin);
                // A number without a file of its own, or whose file holds no header (an earlier build's
                // roll-over cut off before it wrote one: nothing points into it), takes the first file's.
                QByteArray head = QFileInfo::exists(src) ? soundHead(src) : QByteArray();
                if (head.isEmpty())
                    head = containerHead(BinPath(bank, k == 0 ? StoreKind::Dat : StoreKind::Sjk, 1));
                Fd outFile(dst, O_WRONLY | O_CREAT | O_EXCL);
                outFile.writeAt(head.constData(), head.size(), 0);
                qint64 pos = head.size();
                qint64 flushedTo = 0;
                std::unique_ptr<Fd> in;
                while (next < s.docs.size() && s.docs[next].bin == bin) {
                    // Neighbouring documents of the old file go in one read and one write.
                    size_t end = next;
                    qint64 bytes = 0;
                    while (end < s.docs.size() && s.docs[end].bin == bin &&
                           (end == next || (s.docs[end].from == s.docs[end - 1].from + s.docs[end - 1].size &&
                                            bytes + s.docs[end].size <= kRunBytes))) {
                        bytes += s.docs[end].size;
                        ++end;
                    }
                    if (!in)
                        in = std::make_unique<Fd>(src, O_RDONLY);
                    buf.resize(size_t(bytes));
                    in->readAt(buf.data(), bytes, s.docs[next].from);
                    outFile.writeAt(buf.data(), bytes, pos);
                    qint64 at = 0;
                    for (size_t i = next; i < end; ++i) {
                        const CompactionCheck::Doc& d = s.docs[i];
                        placed.push_back({bin, pos + at});
                        const qint64 recAt = s.headLen + (d.id - 1) * DocIndexRecord::Size;
                        DocIndexRecord rec = DocIndexRecord::fromBytes(cdx.mid(recAt, DocIndexRecord::Size));
                        (d.answer ? rec.daPos : rec.tiPos) = double(pos + at + 1 + s.shift);
                        cdx.replace(recAt, DocIndexRecord::Size, rec.toBytes());
                        at += d.size;
                    }
                    pos += bytes;
                    done += bytes;
                    next = end;
                    // The disk takes what was copied while the copy goes on, so the final sync has
                    // little left to do.
                    if (pos - flushedTo >= kWritebackChunk) {
                        ::sync_file_range(outFile.fd(), flushedTo, pos - flushedTo, SYNC_FILE_RANGE_WRITE);
                        flushedTo = pos;
                    }
                }
                struct stat st;
                if (::fstat(outFile.fd(), &st) != 0 || st.st_size != pos)
                    throw Error(QStringLiteral("压缩后的文件校验失败：") + dst);
                hook(QStringLiteral("copied:") + binName(k, bin));
            }
            checkPlacements(s, placed, cdx, work, k);
            out.cdx[k] = cdx;
        }
    } catch (...) {
        out.error = std::current_exception();
    }
}

QMap<QString, qint64> rowCounts(db::Database& conn)
{
    QMap<QString, qint64> counts;
    for (const QString& t : conn.tables()) {
        // A virtual table's rows live in its own tables, counted as tables (a search index cannot
        // be read row by row).
        if (conn.scalar(QStringLiteral("select sql like 'CREATE VIRTUAL%' from sqlite_master where name=?"), {t})
                .toBool())
            continue;
        counts.insert(t, conn.scalar(QStringLiteral("select count(*) from ") + db::Database::quoteIdentifier(t)).toLongLong());
    }
    return counts;
}

void checkDatabase(const QString& path, const QMap<QString, qint64>& expected)
{
    db::Database conn;
    conn.open(path);
    // A CHECK is the teacher's (the program's tables have none), and its verdict may hang on the
    // moment (random(), changes()): the copy holds the rows as they were, and is checked for damage.
    conn.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    const QString ok = conn.scalar(QStringLiteral("PRAGMA quick_check")).toString();
    if (ok != QLatin1String("ok"))
        throw Error(QStringLiteral("压缩后的数据库检查失败：") + ok);
    if (rowCounts(conn) != expected)
        throw Error(QStringLiteral("压缩后的数据库记录数不符：") + path);
}

// The database copied whole on a connection of its own, then checked on another while the
// documents are still being copied.
void vacuumInto(OpenBank& bank, const QString& target, const QMap<QString, qint64>& counts, std::exception_ptr& error)
{
    try {
        {
            db::Database conn;
            conn.open(bank.DBPath);
            conn.execute(QStringLiteral("VACUUM INTO ?"), {target});
            conn.close();
        }
        hook(QStringLiteral("vacuumed"));
        checkDatabase(target, counts);
        db::Database copy;
        copy.open(target);
        // The copy's index files hold every record the rows own: a note of the last write, made
        // against the old places, must never be replayed over them.
        DropStoreJournal(copy);
        // The search index is made anew from the copy's rows: damage no read reports (a leaf
        // overwritten, a short page map) does not survive the teacher's repair.
        BuildSearchIndex(copy);
    } catch (...) {
        error = std::current_exception();
    }
}

// The four first store files of the set in dir carry their tags and key blocks.
void checkStoreHeads(const QString& dir)
{
    if (const QString bad = UnsoundFirstStoreFile(dir); !bad.isEmpty())
        throw Error(QStringLiteral("题库文件已损坏：") + bad);
}

// The start refused any other bank file in the folder: one found now came in during the work.
void requireNoMateCame(const QString& bankPath)
{
    if (const QStringList mates = OtherBankFiles(bankPath); !mates.isEmpty())
        throw Error(CompactMateCameText(mates));
}

} // namespace

CompactionCheck CheckCompaction(OpenBank& bank)
{
    CompactionCheck c;
    db::Database conn;
    conn.open(bank.DBPath);
    for (int k = 0; k < 2; ++k) {
        const StoreKind kind = k == 0 ? StoreKind::Dat : StoreKind::Sjk;
        CompactionCheck::Side& s = c.side[k];
        for (const QVariant& v : conn.column(QStringLiteral("select 库编号 from ") + tableOf(k) + QStringLiteral(" order by 库编号")))
            s.ids << v.toLongLong();
        s.cdx = ReadWholeFile(CdxPath(bank, kind));
        s.headLen = IdxRecPos(bank, kind, 1) - 1;
        s.shift = PosShift(bank, kind);
        s.binCount = CurBinNo(bank, kind);
        if (s.cdx.size() < s.headLen)
            throw Error(QStringLiteral("题库文件已损坏：") + bank.DBDir + u'/' + cdxName(k));
        // Records of committed rows that the index file has not taken yet are the ones the rows own.
        for (auto it = bank.storeBatch.settling.cbegin(); it != bank.storeBatch.settling.cend(); ++it) {
            if (it.key().first != int(kind))
                continue;
            const qint64 at = s.headLen + (it.key().second - 1) * DocIndexRecord::Size;
            if (s.cdx.size() < at + DocIndexRecord::Size)
                s.cdx.append(QByteArray(at + DocIndexRecord::Size - s.cdx.size(), '\0'));
            s.cdx.replace(at, DocIndexRecord::Size, it.value().toBytes());
        }
        QList<qint64> sizes(s.binCount + 1, -1);
        for (int b = 1; b <= s.binCount; ++b) {
            const QFileInfo bin(BinPath(bank, kind, b));
            if (bin.exists())
                sizes[b] = bin.size();
        }
        for (qint64 id : s.ids) {
            // A number past the index file (up to the largest a row can have) has no record, nor
            // has one below 1: no documents.
            if (id < 1 || id - 1 >= (s.cdx.size() - s.headLen) / DocIndexRecord::Size)
                continue;
            const qint64 at = s.headLen + (id - 1) * DocIndexRecord::Size;
            const DocIndexRecord rec = DocIndexRecord::fromBytes(s.cdx.mid(at, DocIndexRecord::Size));
            bool bad = false;
            for (bool answer : {false, true}) {
                const double pos = answer ? rec.daPos : rec.tiPos;
                const double len = answer ? rec.daLen : rec.tiLen;
                if (!(len > 0) || !(pos > 0))
                    continue;
                const qint64 from = qint64(pos) - s.shift - 1;
                if (!IsStoredLen(len) || pos != double(qint64(pos)) || rec.binNo < 1 || rec.binNo > s.binCount ||
                    sizes[rec.binNo] < 0 || from < ContainerHeader::Size || from + qint64(len) + 1 > sizes[rec.binNo]) {
                    bad = true;
                    continue;
                }
                s.docs.push_back({id, rec.binNo, from, qint64(len) + 1, answer});
                c.liveBytes += qint64(len) + 1;
            }
            if (bad)
                c.damaged << id;
        }
        std::sort(s.docs.begin(), s.docs.end(), [](const CompactionCheck::Doc& a, const CompactionCheck::Doc& b) {
            return a.bin != b.bin ? a.bin < b.bin : a.from < b.from;
        });
    }
    conn.close();
    c.dbBytes = fileSize(bank.DBPath);
    c.bankBytes = setBytes(bank, bank.DBDir);
    return c;
}

QString CompactSharedFolderText(const QStringList& otherBanks)
{
    return QStringLiteral("题库所在的文件夹中还有题库文件“%1”，它们与本题库共用题目内容文件，压缩会丢失它们的题目，"
                          "压缩未进行。")
               .arg(otherBanks.join(QStringLiteral("”、“")))
        + kSeparateBanksAdvice;
}

QString CompactMateCameText(const QStringList& otherBanks)
{
    return QStringLiteral("压缩期间，题库所在的文件夹中放进了题库文件“%1”，它与本题库共用题目内容文件，压缩已取消，"
                          "题库没有改动。")
               .arg(otherBanks.join(QStringLiteral("”、“")))
        + kSeparateBanksAdvice;
}

QString CompactionRefusal(OpenBank& bank, const CompactionCheck& check)
{
    if (const QStringList others = OtherBankFiles(bank.DBPath); !others.isEmpty())
        return CompactSharedFolderText(others);
    if (!check.damaged.isEmpty()) {
        QStringList ids;
        for (qint64 id : check.damaged.mid(0, 20))
            ids << QString::number(id);
        return kCompactDamaged + QLatin1Char('\n') + ids.join(QStringLiteral("、"));
    }
    const qint64 need = check.liveBytes + check.dbBytes;
    const qint64 avail = QStorageInfo(bank.DBDir).bytesAvailable();
    if (avail >= 0 && avail < need) {
        auto mb = [](qint64 b) { return QString::number((b + (1 << 20) - 1) >> 20); };
        return QStringLiteral("磁盘空间不足：需要 %1 MB，可用 %2 MB。").arg(mb(need), QString::number(avail >> 20));
    }
    return {};
}

CompactionResult CompactBank(OpenBank& bank, const CompactionCheck& check, const std::function<void()>& releaseBank,
                             const std::function<void(int percent)>& progress, const std::function<void()>& inPlace)
{
    if (!CompactionRefusal(bank, check).isEmpty())
        throw Error(CompactionRefusal(bank, check));
    // Another program writing the database: refused before anything is copied.
    RequireBankAtRest(bank.DBPath);
    CompactionResult result;
    result.bytesBefore = check.bankBytes;
    const QString dbName = QFileInfo(bank.DBPath).fileName();
    QMap<QString, qint64> counts;
    {
        db::Database conn;
        conn.open(bank.DBPath);
        counts = rowCounts(conn);
    }
    BankReplace replace(bank, bank.DBPath, true);
    const QString work = replace.workDir();
    hook(QStringLiteral("work"));

    // The documents and the database copy at once, each on its own thread and connection.
    Copied copied;
    std::exception_ptr vacuumError;
    std::atomic<qint64> done{0};
    std::atomic<bool> docsDone{false};
    std::thread docs([&] {
        copyDocuments(bank, check, work, copied, done);
        docsDone = true;
    });
    std::thread vacuum(vacuumInto, std::ref(bank), work + u'/' + dbName, std::cref(counts), std::ref(vacuumError));
    while (progress && !docsDone) {
        progress(check.liveBytes > 0 ? int(done * 100 / check.liveBytes) : 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    docs.join();
    vacuum.join();
    if (copied.error)
        std::rethrow_exception(copied.error);
    if (vacuumError)
        std::rethrow_exception(vacuumError);
    for (int k = 0; k < 2; ++k)
        WriteWholeFile(work + u'/' + cdxName(k), copied.cdx[k]);
    hook(QStringLiteral("indexes"));

    checkStoreHeads(work);
    hook(QStringLiteral("verified"));

    // The folder as it is now decides: a bank file put back since the start shares the data files
    // the new ones replace. Looked at again once they are in place, before anything is final.
    requireNoMateCame(bank.DBPath);
    if (releaseBank)
        releaseBank();
    replace.swap([&] {
        requireNoMateCame(bank.DBPath);
        // The files were checked in the work folder; in place they need only read as a bank.
        checkStoreHeads(bank.DBDir);
        db::Database conn;
        conn.open(bank.DBPath);
        if (conn.scalar(QStringLiteral("select count(*) from timu")).toLongLong() != counts.value(QStringLiteral("timu")))
            throw Error(QStringLiteral("压缩后的数据库记录数不符：") + bank.DBPath);
    });
    StampSearchIndex(bank.DBPath); // its index made anew above: the next opening believes it
    if (progress)
        progress(100);
    result.bytesAfter = setBytes(bank, bank.DBDir);
    // The new bank is in place and durable: the caller tells the user while the old files go.
    std::thread removal([&replace] {
        try {
            replace.removeOld();
        } catch (...) {
            // The journal stays: the next opening of the bank removes the rest, under its error box.
        }
    });
    try {
        if (inPlace)
            inPlace();
    } catch (...) {
        removal.join();
        throw;
    }
    removal.join();
    return result;
}

} // namespace quor

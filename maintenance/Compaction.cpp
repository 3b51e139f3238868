#include "maintenance/Compaction.h"

#include "core/bank/BankReplace.h"
#include "core/bank/BankState.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

namespace quor {

std::function<void(const QString& step)> CompactStepHook;

namespace {

void hook(const QString& step)
{
    if (CompactStepHook)
        CompactStepHook(step);
}

QString tableOf(int k)
{
    return k == 0 ? QStringLiteral("timu") : QStringLiteral("sjk");
}

QString binName(int k, int no)
{
    return (k == 0 ? QStringLiteral("dat") : QStringLiteral("sjk")) + QString::number(no) + QStringLiteral(".bin");
}

QString cdxName(int k)
{
    return k == 0 ? QStringLiteral("dat.cdx") : QStringLiteral("sjk.cdx");
}

// A fast 64-bit checksum of a document's stored bytes, taken on the read and compared on the read-back.
quint64 checksum(const QByteArray& bytes)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(bytes.size());
    const char* p = bytes.constData();
    qint64 n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = ((h ^ w) * 0xFF51AFD7ED558CCDull);
        h ^= h >> 32;
    }
    for (; n > 0; ++p, --n)
        h = (h ^ quint8(*p)) * 0x100000001B3ull;
    return h;
}

// The header and key block a data file starts with (33 + N bytes, N from its own header).
QByteArray containerHead(const QString& path)
{
    QFile f(path);
    OpenStoreFile(f, QIODevice::ReadOnly);
    const QByteArray head = ReadAt(f, 0, ContainerHeader::Size);
    const qint16 n = ContainerHeader::fromBytes(head).keyLen;
    if (n < 0 || f.size() < ContainerHeader::Size + n)
        throw Error(QStringLiteral("题库文件已损坏：") + path);
    return ReadAt(f, 0, ContainerHeader::Size + n);
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

qint64 setBytes(const QString& dir)
{
    qint64 total = 0;
    for (const QString& n : BankSetFiles(dir, QFileInfo(DBPath).fileName()))
        total += fileSize(dir + u'/' + n);
    return total;
}

struct Copied {
    QByteArray cdx[2];
    std::exception_ptr error;
};

// Copies the live documents container by container into work, in their old order, and rewrites the
// index files in memory; each container is read back and compared before it counts.
void copyDocuments(const CompactionCheck& check, const QString& work, Copied& out, std::atomic<qint64>& done)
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
            size_t next = 0;
            for (int bin = 1; bin <= s.binCount; ++bin) {
                const QString src = DBDir + u'/' + binName(k, bin);
                const QString dst = work + u'/' + binName(k, bin);
                // A number without a file of its own takes the first file's header.
                const QByteArray head = containerHead(QFileInfo::exists(src) ? src : DBDir + u'/' + binName(k, 1));
                QFile in(src);
                QFile outFile(dst);
                if (!outFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throw Error(QStringLiteral("无法建立文件：") + dst);
                if (outFile.write(head) != head.size())
                    throw Error(WriteFailureText(EIO, dst));
                qint64 pos = head.size();
                std::vector<std::pair<qint64, quint64>> written; // new offset, checksum
                const size_t first = next;
                for (; next < s.docs.size() && s.docs[next].bin == bin; ++next) {
                    const CompactionCheck::Doc& d = s.docs[next];
                    if (!in.isOpen() && !in.open(QIODevice::ReadOnly))
                        throw Error(QStringLiteral("无法读取文件：") + src);
                    if (!in.seek(d.from))
                        throw Error(QStringLiteral("无法读取文件：") + src);
                    const QByteArray bytes = in.read(d.size);
                    if (bytes.size() != d.size)
                        throw Error(QStringLiteral("无法读取文件：") + src);
                    if (outFile.write(bytes) != bytes.size())
                        throw Error(WriteFailureText(ENOSPC, dst));
                    written.emplace_back(pos, checksum(bytes));
                    const qint64 at = s.headLen + (d.id - 1) * DocIndexRecord::Size;
                    DocIndexRecord rec = DocIndexRecord::fromBytes(cdx.mid(at, DocIndexRecord::Size));
                    (d.answer ? rec.daPos : rec.tiPos) = double(pos + 1 + s.shift);
                    cdx.replace(at, DocIndexRecord::Size, rec.toBytes());
                    pos += bytes.size();
                    done += bytes.size();
                }
                if (!outFile.flush())
                    throw Error(WriteFailureText(ENOSPC, dst));
                outFile.close();
                if (outFile.error() != QFileDevice::NoError)
                    throw Error(WriteFailureText(EIO, dst));
                in.close();
                hook(QStringLiteral("copied:") + binName(k, bin));
                // Read back what was written, in order.
                QFile back(dst);
                if (!back.open(QIODevice::ReadOnly))
                    throw Error(QStringLiteral("无法读取文件：") + dst);
                for (size_t i = 0; i < written.size(); ++i) {
                    back.seek(written[i].first);
                    if (checksum(back.read(s.docs[first + i].size)) != written[i].second)
                        throw Error(QStringLiteral("压缩后的文件校验失败：") + dst);
                }
            }
            out.cdx[k] = cdx;
        }
    } catch (...) {
        out.error = std::current_exception();
    }
}

// The database copied whole on a connection of its own.
void vacuumInto(const QString& target, std::exception_ptr& error)
{
    try {
        db::Database conn;
        conn.open(DBPath);
        conn.execute(QStringLiteral("VACUUM INTO ?"), {target});
        conn.close();
    } catch (...) {
        error = std::current_exception();
    }
}

QMap<QString, qint64> rowCounts(db::Database& conn)
{
    QMap<QString, qint64> counts;
    for (const QString& t : conn.tables())
        counts.insert(t, conn.scalar(QStringLiteral("select count(*) from ") + db::Database::quoteIdentifier(t)).toLongLong());
    return counts;
}

void checkDatabase(const QString& path, const QMap<QString, qint64>& expected)
{
    db::Database conn;
    conn.open(path);
    const QString ok = conn.scalar(QStringLiteral("PRAGMA quick_check")).toString();
    if (ok != QLatin1String("ok"))
        throw Error(QStringLiteral("压缩后的数据库检查失败：") + ok);
    if (rowCounts(conn) != expected)
        throw Error(QStringLiteral("压缩后的数据库记录数不符：") + path);
}

// The four first store files of the set in dir carry their tags and key blocks.
void checkStoreHeads(const QString& dir)
{
    for (const QString& name : {QStringLiteral("dat.cdx"), QStringLiteral("sjk.cdx"), QStringLiteral("dat1.bin"),
                                QStringLiteral("sjk1.bin")}) {
        const QByteArray head = containerHead(dir + u'/' + name);
        const QByteArray tag = head.left(4);
        if (tag != (name.endsWith(QLatin1String(".cdx")) ? QByteArray("CDX.") : QByteArray("BIN.")))
            throw Error(QStringLiteral("题库文件已损坏：") + dir + u'/' + name);
    }
}

} // namespace

CompactionCheck CheckCompaction()
{
    CompactionCheck c;
    db::Database conn;
    conn.open(DBPath);
    for (int k = 0; k < 2; ++k) {
        const StoreKind kind = k == 0 ? StoreKind::Dat : StoreKind::Sjk;
        CompactionCheck::Side& s = c.side[k];
        for (const QVariant& v : conn.column(QStringLiteral("select 库编号 from ") + tableOf(k) + QStringLiteral(" order by 库编号")))
            s.ids << v.toLongLong();
        s.cdx = ReadWholeFile(DBDir + u'/' + cdxName(k));
        s.headLen = IdxRecPos(kind, 1) - 1;
        s.shift = PosShift(kind);
        s.binCount = CurBinNo(kind);
        if (s.cdx.size() < s.headLen)
            throw Error(QStringLiteral("题库文件已损坏：") + DBDir + u'/' + cdxName(k));
        QList<qint64> sizes(s.binCount + 1, -1);
        for (int b = 1; b <= s.binCount; ++b) {
            const QFileInfo bin(DBDir + u'/' + binName(k, b));
            if (bin.exists())
                sizes[b] = bin.size();
        }
        for (qint64 id : s.ids) {
            const qint64 at = s.headLen + (id - 1) * DocIndexRecord::Size;
            if (at + DocIndexRecord::Size > s.cdx.size())
                continue; // no record: no documents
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
    c.dbBytes = fileSize(DBPath);
    c.bankBytes = setBytes(DBDir);
    return c;
}

QString CompactionRefusal(const CompactionCheck& check)
{
    if (!check.damaged.isEmpty()) {
        QStringList ids;
        for (qint64 id : check.damaged.mid(0, 20))
            ids << QString::number(id);
        return kCompactDamaged + QLatin1Char('\n') + ids.join(QStringLiteral("、"));
    }
    const qint64 need = check.liveBytes + check.dbBytes;
    const qint64 avail = QStorageInfo(DBDir).bytesAvailable();
    if (avail >= 0 && avail < need) {
        auto mb = [](qint64 b) { return QString::number((b + (1 << 20) - 1) >> 20); };
        return QStringLiteral("磁盘空间不足：需要 %1 MB，可用 %2 MB。").arg(mb(need), QString::number(avail >> 20));
    }
    return {};
}

CompactionResult CompactBank(const CompactionCheck& check, const std::function<void()>& releaseBank,
                             const std::function<void(int percent)>& progress)
{
    if (!CompactionRefusal(check).isEmpty())
        throw Error(CompactionRefusal(check));
    CompactionResult result;
    result.bytesBefore = check.bankBytes;
    const QString dbName = QFileInfo(DBPath).fileName();
    QMap<QString, qint64> counts;
    {
        db::Database conn;
        conn.open(DBPath);
        counts = rowCounts(conn);
    }
    BankReplace replace(DBPath, true);
    const QString work = replace.workDir();
    hook(QStringLiteral("work"));

    // The documents and the database copy at once, each on its own thread and connection.
    Copied copied;
    std::exception_ptr vacuumError;
    std::atomic<qint64> done{0};
    std::atomic<bool> docsDone{false};
    std::thread docs([&] {
        copyDocuments(check, work, copied, done);
        docsDone = true;
    });
    std::thread vacuum(vacuumInto, work + u'/' + dbName, std::ref(vacuumError));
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
    hook(QStringLiteral("vacuumed"));
    for (int k = 0; k < 2; ++k)
        WriteWholeFile(work + u'/' + cdxName(k), copied.cdx[k]);
    hook(QStringLiteral("indexes"));

    checkDatabase(work + u'/' + dbName, counts);
    checkStoreHeads(work);
    hook(QStringLiteral("verified"));

    if (releaseBank)
        releaseBank();
    replace.swap([&] {
        checkStoreHeads(DBDir);
        checkDatabase(DBPath, counts);
    });
    if (progress)
        progress(100);
    result.bytesAfter = setBytes(DBDir);
    return result;
}

} // namespace quor

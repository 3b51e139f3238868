#include "core/ContentDocs.h"

#include "core/BankState.h"
#include "core/MDLWord.h"
#include "core/MdlSYS.h"
#include "platform/db/Recordset.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quor {

using ui::ErrorScope;

namespace {

const QString kUnit = QStringLiteral("/MdlTK");
const QString kEndOfFile = QStringLiteral("超出文件尾，打开文件失败！");
const QString kBadData = QStringLiteral("文件数据出错，打开文件失败！");

QString tableOf(StoreKind kind)
{
    return kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    OpenStoreFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
    WriteAt(file, 0, bytes);
}

// A new temporary ".doc" file in the working folder with the given bytes.
QString writeTempDoc(const QString& folder, const QByteArray& bytes)
{
    QString dir = WorkDir(folder);
    QString ext = QStringLiteral(".doc");
    const QString path = tmpName(dir, ext, 6);
    writeWholeFile(path, bytes);
    return path;
}

// Field 8 (the answer's plain text) of the item's row; a missing row is an error.
QString answerText(StoreKind kind, qint64 id)
{
    // One plain read: a keyset for one value costs several statements.
    const QList<QVariantList> rows = DBCn.rows(QStringLiteral("select * from %1 where 库编号=?").arg(tableOf(kind)), {id});
    if (rows.isEmpty())
        throw db::DbError(QStringLiteral("没有当前记录（BOF 或 EOF 为真，或当前记录已被删除）"));
    if (rows.front().size() <= 8)
        throw db::DbError(QStringLiteral("没有第 8 个字段（共 %1 个）").arg(rows.front().size()));
    return rows.front()[8].toString();
}

// One stored document read from an open data file and restored. Sets msg and returns false when
// the record points outside the file or at blank data.
struct DocRead {
    QByteArray bytes;
    QString failure;
};

DocRead readDoc(QFile& bin, double storedPos, double len, quint8 shift, quint8 seed, bool blankTest)
{
    DocRead r;
    const double p = storedPos - shift;
    if (!IsStoredLen(len) || !(p >= 1)) {
        r.failure = kBadData;
        return r;
    }
    // The whole document must lie inside the file (its closing zero byte may be missing):
    // a copy cut short would come back as a broken document that looks fetched.
    if (p > bin.size() || p - 1 + len > bin.size()) {
        r.failure = kEndOfFile;
        return r;
    }
    r.bytes = ReadAt(bin, qint64(p) - 1, qint64(len) + 1);
    if (blankTest) {
        const int n = qMin<int>(96, r.bytes.size());
        bool blank = true;
        for (int i = 0; i < n && blank; ++i)
            blank = r.bytes.at(i) == '\0';
        if (blank) {
            r.bytes.clear();
            r.failure = kBadData;
            return r;
        }
    }
    UnscrambleDoc(r.bytes, len, seed);
    return r;
}

// The fetch of both kinds. step(f) runs one step and tells whether it succeeded; GetDoc asks the
// user through the error box, GetDocSJ passes failures over.
template <class Step>
bool fetch(StoreKind kind, DocFetch& rec, qint64 id, const QString& folder, Step&& step)
{
    // Cleared before anything can fail: a failure never hands back the previous item's files.
    rec.daText.clear();
    rec.tiFile.clear();
    rec.daFile.clear();
    if (kind == StoreKind::Dat)
        ClearTmpFiles(0);

    bool ok = true;
    DocIndexRecord idx;
    ok &= step([&] {
        rec.id = qint32(id);
        idx = ReadIdxRec(kind, id);
    });
    if (!ok)
        return false;
    if (!(idx.tiPos > 0))
        return true;

    const quint8 shift = PosShift(kind);
    QFile bin(BinPath(kind, idx.binNo));
    QString failure;
    ok &= step([&] {
        // A missing data file reads as an empty one.
        if (bin.exists())
            OpenStoreFile(bin, QIODevice::ReadOnly);
    });
    QString tiFile;
    ok &= step([&] {
        const DocRead ti = readDoc(bin, idx.tiPos, idx.tiLen, shift, idx.seed, true);
        if (!ti.failure.isEmpty())
            failure = ti.failure;
        else
            tiFile = writeTempDoc(folder, ti.bytes);
    });
    if (failure.isEmpty()) {
        if (!(idx.daPos > 0)) {
            ok &= step([&] { rec.daText = answerText(kind, id); });
        } else {
            ok &= step([&] {
                const DocRead da = readDoc(bin, idx.daPos, idx.daLen, shift, idx.seed, false);
                if (!da.failure.isEmpty())
                    failure = da.failure;
                else
                    rec.daFile = writeTempDoc(folder, da.bytes);
            });
        }
    }
    bin.close();
    if (!failure.isEmpty()) {
        if (!tiFile.isEmpty())
            QFile::remove(tiFile);
        rec.msg = failure;
        return false;
    }
    rec.tiFile = tiFile;
    return ok;
}

// The store of both kinds; kind's row field 7 or 8 takes the text when updateRow is set.
void store(StoreKind kind, office::WordDoc& doc, qint64 id, const QString& docKind, QString& text, bool updateRow,
           DocFetch& rec, const QString& procedure, const QString& done)
{
    if (id <= 0)
        return;
    ErrorScope::run(procedure + kUnit, [&](ErrorScope& s) {
        s.step([&] { text = doc.text(); });
        QString tmp;
        s.step([&] {
            QString dir = WorkDir(QStringLiteral("tmp"));
            QString ext = QStringLiteral(".doc");
            tmp = GetTmpName(dir, ext, 6);
            doc.saveAsWord97(tmp);
            (docKind == QLatin1String("da") ? rec.daFile : rec.tiFile) = tmp;
        });
        // The document moves on to a second name, so the first file is free to be read.
        s.step([&] { doc.saveAsWord97(tmp + docKind + QStringLiteral(".doc")); });
        s.step([&] { StoreDocBytes(kind, id, docKind, ReadWholeFile(tmp)); });
        if (!updateRow)
            return;
        s.step([&] {
            db::Recordset rs;
            rs.open(DBCn, QStringLiteral("select * from %1 where 库编号=?").arg(tableOf(kind)), {id});
            rs.setValue(docKind == QLatin1String("da") ? 8 : 7, text);
            rs.update();
            rs.close();
        });
        s.step([&] { ui::MsgBox(QStringLiteral("库编号为：  ") + QString::number(id) + QStringLiteral("\n\n") + done); });
    });
}

// Reads count stored bytes at stored position storedPos of data file binNo and appends them to the
// current data file; returns their new stored position.
double carryOver(StoreKind kind, int binNo, double storedPos, double len)
{
    const quint8 shift = PosShift(kind);
    if (!IsStoredLen(len) || !(storedPos - shift >= 1))
        throw Error(kBadData);
    QByteArray bytes(qint64(len) + 1, '\0');
    QFile old(BinPath(kind, binNo));
    if (old.exists()) {
        OpenStoreFile(old, QIODevice::ReadOnly);
        bytes = ReadAt(old, qint64(storedPos - shift) - 1, bytes.size());
        old.close();
    }
    return double(AppendToBin(kind, bytes, false)) + shift;
}

} // namespace

QString WorkDir(const QString& name)
{
    const QString dir = os::privateTempDir() + name + QLatin1Char('/');
    if (!QFileInfo::exists(dir) && !QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw Error(QStringLiteral("无法创建临时文件夹：") + dir);
    return dir;
}

bool GetDoc(DocFetch& rec, qint64 id, const QString& folder)
{
    if (id <= 0 || id == rec.id)
        return false;
    bool result = false;
    ErrorScope::run(QStringLiteral("Public Function GetDoc(rec As DocFetch, id, folder) As Boolean") + kUnit,
                    [&](ErrorScope& s) { result = fetch(StoreKind::Dat, rec, id, folder, [&](auto&& f) { return s.step(f); }); });
    return result;
}

bool GetDocSJ(DocFetch& rec, qint64 id, const QString& folder)
{
    if (id <= 0)
        return false;
    return fetch(StoreKind::Sjk, rec, id, folder, [&](auto&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            rec.msg = ErrorScope::describe(e);
            return false;
        }
    });
}

void StoreDocBytes(StoreKind kind, qint64 id, const QString& docKind, const QByteArray& file)
{
    DocIndexRecord rec = ReadIdxRec(kind, id);
    const quint8 shift = PosShift(kind);
    const double pos = double(AppendToBin(kind, ScrambleDoc(file, rec.seed), true)) + shift;
    const double len = double(file.size());
    if (docKind == QLatin1String("da")) {
        if (rec.tiPos > 0)
            rec.tiPos = carryOver(kind, rec.binNo, rec.tiPos, rec.tiLen);
        rec.daPos = pos;
        rec.daLen = len;
    } else {
        if (rec.daPos > 0)
            rec.daPos = carryOver(kind, rec.binNo, rec.daPos, rec.daLen);
        rec.tiPos = pos;
        rec.tiLen = len;
    }
    rec.binNo = qint16(CurBinNo(kind));
    // Only now, with both documents on disk, does the record point at them.
    WriteIdxRec(kind, id, rec);
}

void SaveDoc(office::WordDoc& doc, qint64 id, const QString& kind, QString& text, bool updateRow, DocFetch& rec)
{
    store(StoreKind::Dat, doc, id, kind, text, updateRow, rec,
          QStringLiteral("Public Sub SaveDoc(doc, id, kind, text, updateRow, rec As DocFetch)"),
          kind == QLatin1String("da") ? QStringLiteral(" 的试题的  [答案文件] 已更新！")
                                      : QStringLiteral(" 的试题的  [题目文件] 已更新！"));
}

void SaveDocSJ(office::WordDoc& doc, qint64 id, const QString& kind, QString& text, DocFetch& rec)
{
    store(StoreKind::Sjk, doc, id, kind, text, true, rec,
          QStringLiteral("Public Sub SaveDocSJ(doc, id, kind, text, rec As DocFetch)"),
          kind == QLatin1String("da") ? QStringLiteral("的试卷的答案文件  已更新！")
                                      : QStringLiteral(" 的试卷的题目文件 已更新！"));
}

} // namespace quor

#include "core/bank/ContentDocs.h"
#include "core/bank/RowDocs.h"

#include "core/bank/OpenBank.h"
#include "core/bank/WorkFolders.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Recordset.h"
#include "platform/office/WordDoc.h"
#include "platform/os/DocumentBytes.h"
#include "platform/os/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quor {

namespace {

const QString& kEndOfFile = kDocEndOfFile;
const QString& kBadData = kDocDataError;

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
    const QString path = GetTmpName(dir, ext, 6);
    writeWholeFile(path, bytes);
    return path;
}

// The answer's plain text (答案文本) of the item's row; a missing row is an error.
QString answerText(OpenBank& bank, StoreKind kind, qint64 id)
{
    // One plain read: a keyset for one value costs several statements.
    const QList<QVariantList> rows = bank.DBCn.rows(QStringLiteral("select * from %1 where 库编号=?").arg(tableOf(kind)), {id});
    if (rows.isEmpty())
        throw db::DbError(QStringLiteral("没有当前记录（BOF 或 EOF 为真，或当前记录已被删除）"));
    if (rows.front().size() <= colAnswerText)
        throw db::DbError(QStringLiteral("没有第 %2 个字段（共 %1 个）").arg(rows.front().size()).arg(int(colAnswerText)));
    return rows.front()[colAnswerText].toString();
}

// The stored form of a document read from an open data file, or why it cannot be.
struct DocRead {
    QByteArray bytes;
    QString failure;
};

// The whole stored form (the document and its closing zero byte) must lie inside the file: a copy
// cut short would come back as a broken document that looks fetched.
DocRead readStored(QFile& bin, double storedPos, double len, quint8 shift)
{
    DocRead r;
    const double p = storedPos - shift;
    if (!IsStoredLen(len) || !(p >= 1)) {
        r.failure = kBadData;
        return r;
    }
    if (!bin.isOpen() || p - 1 + len + 1 > bin.size()) {
        r.failure = kEndOfFile;
        return r;
    }
    r.bytes = ReadAt(bin, qint64(p) - 1, qint64(len) + 1);
    return r;
}

// What every document handed out or carried over must be: its closing zero byte, and restored
// bytes that are a whole document the office reads. One flipped bit in a record, or a damaged
// document in a bank from elsewhere, must not reach the office, which may crash on it.
QString checkStored(const QByteArray& stored, double len, quint8 seed)
{
    if (stored.isEmpty() || stored.back() != '\0')
        return kBadData;
    QByteArray doc = stored;
    UnscrambleDoc(doc, len, seed);
    return os::isSoundDocument(doc) ? QString() : kBadData;
}

DocRead readDoc(QFile& bin, double storedPos, double len, quint8 shift, quint8 seed)
{
    DocRead r = readStored(bin, storedPos, len, shift);
    if (r.failure.isEmpty())
        r.failure = checkStored(r.bytes, len, seed);
    if (!r.failure.isEmpty())
        r.bytes.clear();
    else
        UnscrambleDoc(r.bytes, len, seed);
    return r;
}

// The fetch of both kinds. step(f) runs one step and tells whether it succeeded; GetDoc asks the
// user through the error box, GetDocSJ passes failures over. With no folder the documents stay in
// rec's bytes instead of temporary files.
template <class Step>
bool fetch(OpenBank& bank, StoreKind kind, DocFetch& rec, qint64 id, const std::optional<QString>& folder, Step&& step)
{
    // Cleared before anything can fail: a failure never hands back the previous item's documents.
    rec.daText.clear();
    rec.tiFile.clear();
    rec.daFile.clear();
    rec.tiBytes.clear();
    rec.daBytes.clear();
    rec.daFault.clear();
    const bool toFiles = folder.has_value();
    if (kind == StoreKind::Dat && toFiles)
        ClearTmpFiles(0);

    // A number past the limit is refused whole, and no other item is taken for it.
    if (id > MaxItemId) {
        rec.id = 0;
        rec.msg = ItemIdPastLimitText(id);
        return false;
    }
    bool ok = true;
    DocIndexRecord idx;
    ok &= step([&] {
        rec.id = id;
        idx = ReadIdxRec(bank, kind, id);
    });
    if (!ok)
        return false;
    if (!(idx.tiPos > 0))
        return true;

    const quint8 shift = PosShift(bank, kind);
    QFile bin(BinPath(bank, kind, idx.binNo));
    QString failure;
    ok &= step([&] {
        if (bin.exists())
            OpenStoreFile(bin, QIODevice::ReadOnly);
        else
            failure = StoreFileMissingText(bin.fileName());
    });
    QString tiFile;
    QByteArray tiBytes;
    ok &= step([&] {
        if (!failure.isEmpty())
            return;
        DocRead ti = readDoc(bin, idx.tiPos, idx.tiLen, shift, idx.seed);
        if (!ti.failure.isEmpty())
            failure = ti.failure;
        else if (toFiles)
            tiFile = writeTempDoc(*folder, ti.bytes);
        else
            tiBytes = std::move(ti.bytes);
    });
    if (failure.isEmpty()) {
        if (!(idx.daPos > 0)) {
            ok &= step([&] { rec.daText = answerText(bank, kind, id); });
        } else {
            ok &= step([&] {
                // A bad answer does not take its sound question with it.
                DocRead da = readDoc(bin, idx.daPos, idx.daLen, shift, idx.seed);
                if (!da.failure.isEmpty())
                    rec.daFault = da.failure;
                else if (toFiles)
                    rec.daFile = writeTempDoc(*folder, da.bytes);
                else
                    rec.daBytes = std::move(da.bytes);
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
    rec.tiBytes = std::move(tiBytes);
    return ok;
}

// The store of both kinds; kind's row field 7 or 8 takes the text when updateRow is set. Every
// failure throws out of here: no later step may run after one that failed.
QString store(OpenBank& bank, StoreKind kind, office::WordDoc& doc, qint64 id, const QString& docKind, QString& text,
              bool updateRow, DocFetch& rec, UnreadableOther other)
{
    if (id <= 0)
        return {};
    const QString newText = doc.text();
    QString dir = WorkDir(QStringLiteral("tmp"));
    QString ext = QStringLiteral(".doc");
    const QString tmp = GetTmpName(dir, ext, 6);
    // A copy: the document keeps its own file, and the store records the edit count it wrote (editsStored).
    doc.storeCopyWord97(tmp);
    const QString otherFault = StoreDocWithRow(bank, kind, id, docKind, ReadWholeFile(tmp), newText, updateRow, other);
    (docKind == QLatin1String("da") ? rec.daFile : rec.tiFile) = tmp;
    text = newText;
    return otherFault;
}

QString savedMessage(qint64 id, const QString& done)
{
    return QStringLiteral("库编号为：  ") + QString::number(id) + QStringLiteral("\n\n") + done;
}

// The stored bytes of the item's other document in data file binNo, checked as a fetch checks
// them; a document that cannot be fetched cannot be carried either (failure: the fetch's text).
DocRead storedForCarry(OpenBank& bank, StoreKind kind, int binNo, double storedPos, double len, quint8 seed)
{
    QFile old(BinPath(bank, kind, binNo));
    DocRead r;
    if (!old.exists()) {
        r.failure = StoreFileMissingText(old.fileName());
        return r;
    }
    OpenStoreFile(old, QIODevice::ReadOnly);
    r = readStored(old, storedPos, len, PosShift(bank, kind));
    if (r.failure.isEmpty())
        r.failure = checkStored(r.bytes, len, seed);
    return r;
}

} // namespace

bool GetDoc(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder, const StepRunner& step)
{
    if (id <= 0 || id == rec.id)
        return false;
    return fetch(bank, StoreKind::Dat, rec, id, folder, [&](const std::function<void()>& f) { return step(f); });
}

bool GetDocBytes(OpenBank& bank, DocFetch& rec, qint64 id, const StepRunner& step)
{
    if (id <= 0 || id == rec.id)
        return false;
    return fetch(bank, StoreKind::Dat, rec, id, std::nullopt, [&](const std::function<void()>& f) { return step(f); });
}

bool GetDocSJ(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder)
{
    if (id <= 0)
        return false;
    return fetch(bank, StoreKind::Sjk, rec, id, folder, [&](auto&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Error*>(&e);
            rec.msg = own ? own->text() : QString::fromUtf8(e.what());
            return false;
        }
    });
}

QString StoreDocBytes(OpenBank& bank, StoreKind kind, qint64 id, const QString& docKind, const QByteArray& file,
                      UnreadableOther other)
{
    DocIndexRecord rec = ReadIdxRec(bank, kind, id);
    const bool answer = docKind == QLatin1String("da");
    double& otherPos = answer ? rec.tiPos : rec.daPos;
    double& otherLen = answer ? rec.tiLen : rec.daLen;
    // Read before anything is written: a store that cannot carry the other document writes nothing,
    // unless it was asked to leave that document alone.
    DocRead carry;
    if (otherPos > 0) {
        carry = storedForCarry(bank, kind, rec.binNo, otherPos, otherLen, rec.seed);
        if (!carry.failure.isEmpty() && other == UnreadableOther::Refuse)
            throw Error(carry.failure);
    }
    const bool carried = otherPos > 0 && carry.failure.isEmpty();

    const quint8 shift = PosShift(bank, kind);
    // Both appends synced once, then the record.
    StoreBatch batch(bank);
    const double pos = double(AppendToBin(bank, kind, ScrambleDoc(file, rec.seed), true)) + shift;
    // Carried unchanged, without the roll-over test: both documents share one data file.
    if (carried)
        otherPos = double(AppendToBin(bank, kind, carry.bytes, false)) + shift;
    else if (otherPos > 0 && CurBinNo(bank, kind) != rec.binNo) {
        // The entry of an unreadable document names a place in the record's data file, which the
        // record no longer names.
        otherPos = 0;
        otherLen = 0;
    }
    (answer ? rec.daPos : rec.tiPos) = pos;
    (answer ? rec.daLen : rec.tiLen) = double(file.size());
    rec.binNo = qint16(CurBinNo(bank, kind));
    WriteIdxRec(bank, kind, id, rec);
    batch.commit();
    return carry.failure;
}

QString StoreDocWithRow(OpenBank& bank, StoreKind kind, qint64 id, const QString& docKind, const QByteArray& file,
                        const QString& text, bool updateRow, UnreadableOther other)
{
    if (id <= 0)
        return {};
    // The row is looked at and written in the transaction that commits it, before any byte goes to
    // the store: an item deleted meanwhile (here or by another writer) gets nothing appended.
    RowDocsWrite write(bank, NewRows::None);
    if (updateRow) {
        db::Recordset rs;
        rs.open(bank.DBCn, QStringLiteral("select * from %1 where 库编号=?").arg(tableOf(kind)), {id});
        if (rs.recordCount() == 0)
            throw ItemGone(kind == StoreKind::Sjk ? kPaperGone : kQuestionGone);
        // A text the row holds already is not written again: a save that changes no row needs no
        // note of its records (RowDocsWrite).
        const int column = docKind == QLatin1String("da") ? 8 : 7;
        const QVariant held = rs.value(column);
        if (held.isNull() || held.userType() != QMetaType::QString || held.toString() != text) {
            rs.setValue(column, text);
            rs.update();
        }
        rs.close();
    }
    const QString otherFault = StoreDocBytes(bank, kind, id, docKind, file, other);
    write.commit();
    return otherFault;
}

DocIndexRecord StoreItemDocs(OpenBank& bank, StoreKind kind, qint64 id, const QByteArray& question,
                             const std::optional<QByteArray>& answer, qint32 stamp)
{
    if (id <= 0)
        throw Error(QStringLiteral("库编号无效：%1").arg(id));
    const DocIndexRecord before = ReadIdxRec(bank, kind, id);
    DocIndexRecord rec;
    // One seed serves both documents: the record holds it once.
    rec.seed = quint8(GetSJS(1, 255));
    rec.stamp = stamp;
    const quint8 shift = PosShift(bank, kind);
    StoreBatch batch(bank);
    rec.tiPos = double(AppendToBin(bank, kind, ScrambleDoc(question, rec.seed), true)) + shift;
    rec.tiLen = double(question.size());
    if (answer) {
        // No roll-over test: the answer lies in its question's data file, whose number the record holds.
        rec.daPos = double(AppendToBin(bank, kind, ScrambleDoc(*answer, rec.seed), false)) + shift;
        rec.daLen = double(answer->size());
    }
    rec.binNo = qint16(CurBinNo(bank, kind));
    WriteIdxRec(bank, kind, id, rec);
    batch.commit();
    return before;
}

QString SaveDoc(OpenBank& bank, office::WordDoc& doc, qint64 id, const QString& kind, QString& text, bool updateRow,
                DocFetch& rec, UnreadableOther other)
{
    return store(bank, StoreKind::Dat, doc, id, kind, text, updateRow, rec, other);
}

void SaveDocSJ(OpenBank& bank, office::WordDoc& doc, qint64 id, const QString& kind, QString& text, DocFetch& rec)
{
    store(bank, StoreKind::Sjk, doc, id, kind, text, true, rec, UnreadableOther::Refuse);
}

QString SavedDocMessage(qint64 id, const QString& kind)
{
    return savedMessage(id, kind == QLatin1String("da") ? QStringLiteral(" 的试题的  [答案文件] 已更新！")
                                                        : QStringLiteral(" 的试题的  [题目文件] 已更新！"));
}

QString UnreadableDocMessage(qint64 id, const QString& kind, const QString& fault)
{
    return QStringLiteral("库编号为：  ") + QString::number(id)
         + (kind == QLatin1String("da") ? QStringLiteral(" 的试题的  [答案文件] ") : QStringLiteral(" 的试题的  [题目文件] "))
         + fault;
}

QString SavedPaperDocMessage(qint64 id, const QString& kind)
{
    return savedMessage(id, kind == QLatin1String("da") ? QStringLiteral("的试卷的答案文件  已更新！")
                                                        : QStringLiteral(" 的试卷的题目文件 已更新！"));
}

} // namespace quor

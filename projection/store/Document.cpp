/*
 * Reads and edits a projection document through one SQLite connection, and builds new document
 * files from a template. An opening starts read-only: openReadOnly checks the tables and the
 * numbering, then reopenWritable replaces that connection with a writable one and repairs the
 * numbering in the file. The methods that edit rows or settings call requireWritable first and
 * then work inside one db::Transaction, which counts only once commit is reached. Lookups between
 * id and xh use Impl::order where it is set, since the stored xh are then unusable. The functions
 * after the class work on a file or connection directly, without a Document.
 */
#include "projection/store/Document.h"

#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Guid.h"
#include "platform/os/PrivateTemp.h"
#include "projection/store/MediaType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstring>

namespace quor::qvty {

namespace {

// hasSchema demands every name listed here, so adding one makes files without that column
// unopenable, and createDocument refuses a template that lacks it.
const QStringList kTmColumns = {"id",  "xh",   "z",     "j",       "zsd",   "km",      "tmbin", "tmwb",  "dabin",
                                "dawb", "das", "ksdaxh", "tmmtm", "tmmtbin", "damtm", "damtbin", "DTSJ"};
const QStringList kSetBinColumns = {"id", "SETBin", "moban", "guid", "exet"};
const QString kNoSuchQuestion = QStringLiteral("题目不存在，可能已被删除！");

// Column names cannot be bound as SQL parameters, so this fixed mapping supplies the name that
// blob() pastes into its statement. A new Blob value needs a case here, or the name comes back
// empty and the SQL is malformed.
QString blobColumn(Blob which)
{
    switch (which) {
    case Blob::Question: return QStringLiteral("tmbin");
    case Blob::Answer: return QStringLiteral("dabin");
    case Blob::QuestionMedia: return QStringLiteral("tmmtbin");
    case Blob::AnswerMedia: return QStringLiteral("damtbin");
    }
    return {};
}

QString mediaTypeColumn(Side side)
{
    return side == Side::Question ? QStringLiteral("tmmtm") : QStringLiteral("damtm");
}

QString mediaBinColumn(Side side)
{
    return side == Side::Question ? QStringLiteral("tmmtbin") : QStringLiteral("damtbin");
}

bool hasSchema(const db::Database& db)
{
    if (!db.hasPlainSchema({QStringLiteral("tm"), QStringLiteral("SetBin")}))
        return false;
    for (const QString& c : kTmColumns)
        if (!db.hasColumn(QStringLiteral("tm"), c))
            return false;
    for (const QString& c : kSetBinColumns)
        if (!db.hasColumn(QStringLiteral("SetBin"), c))
            return false;
    return true;
}

// The column/value pairs of the fields that are set (column names fixed here, values bound).
void collect(const QuestionFields& f, QStringList& columns, QVariantList& values)
{
    // An unset optional adds neither column nor value, so the two lists stay parallel and an
    // update leaves that column alone.
    auto text = [&](const char* name, const std::optional<QString>& v) {
        if (v) {
            columns << QString::fromLatin1(name);
            values << *v;
        }
    };
    // A set but empty document becomes Null, which is how a caller clears tmbin or dabin; an unset
    // one keeps what the row holds.
    auto bytes = [&](const char* name, const std::optional<QByteArray>& v) {
        if (v) {
            columns << QString::fromLatin1(name);
            values << (v->isEmpty() ? QVariant() : QVariant(*v));
        }
    };
    auto value = [&](const char* name, const std::optional<QVariant>& v) {
        if (v) {
            columns << QString::fromLatin1(name);
            values << *v;
        }
    };
    text("z", f.z);
    text("j", f.j);
    text("zsd", f.zsd);
    text("km", f.km);
    bytes("tmbin", f.tmbin);
    text("tmwb", f.tmwb);
    bytes("dabin", f.dabin);
    text("dawb", f.dawb);
    value("das", f.das);
    value("ksdaxh", f.ksdaxh);
}

// Returns the normalised type, or an empty string when it is not valid; setMedia turns the empty
// string into an error before it touches the row.
QString mediaType(const QString& type)
{
    const QString t = normalizedMediaType(type);
    return isValidMediaType(t) ? t : QString();
}

// Writes to the row with the lowest id, the same one the readers select, and inserts it when the
// table is empty. With setMoban false an existing row keeps its moban, which lets createDocument
// preserve the template's own. The caller provides the transaction.
void writeSettingsRow(db::Database& db, const SettingsRecord& record, const QVariant& moban, bool setMoban)
{
    const QVariant first = db.scalar(QStringLiteral("SELECT id FROM SetBin ORDER BY id LIMIT 1"));
    const QByteArray image = record.encode();
    if (first.isNull()) {
        db.execute(QStringLiteral("INSERT INTO SetBin (SETBin, moban, guid, exet) VALUES (?, ?, ?, ?)"),
                   {image, moban, os::newGuid(), kExet});
    } else if (setMoban) {
        // The new guid is bound on each call but used only where the stored one is Null or empty,
        // so saving again does not change a document's guid.
        db.execute(QStringLiteral("UPDATE SetBin SET SETBin=?, moban=?, exet=?, "
                                  "guid=CASE WHEN guid IS NULL OR guid='' THEN ? ELSE guid END WHERE id=?"),
                   {image, moban, kExet, os::newGuid(), first});
    } else {
        db.execute(QStringLiteral("UPDATE SetBin SET SETBin=?, exet=?, "
                                  "guid=CASE WHEN guid IS NULL OR guid='' THEN ? ELSE guid END WHERE id=?"),
                   {image, kExet, os::newGuid(), first});
    }
}

// The questions in list order: ascending xh (as SQLite compares values), then id.
const QString kListOrder = QStringLiteral(" FROM tm WHERE xh > 0 ORDER BY xh, id");

// Whether the questions' xh are the whole numbers 1 to n, each once.
bool numberedOneToN(db::Database& db)
{
    // n distinct whole numbers with minimum 1 and maximum n can only be 1 to n. For 1, 2, 2 the
    // distinct count is 2 instead of 3; for 1, 2, 4 the maximum is 4 instead of 3. The values 1,
    // 1.5, 3 pass both tests and fail only on typeof.
    const QVariantList r = db.rows(QStringLiteral("SELECT count(*), count(DISTINCT xh), min(xh), max(xh), "
                                                  "total(typeof(xh) <> 'integer') FROM tm WHERE xh > 0"))
                               .value(0);
    const qint64 n = r.value(0).toLongLong();
    // A document without questions counts as correctly numbered; min and max are Null there and
    // would fail the other tests.
    return n == 0
        || (r.value(4).toDouble() == 0 && r.value(1).toLongLong() == n && r.value(2).toLongLong() == 1
            && r.value(3).toLongLong() == n);
}

// Gives the questions xh 1 to n in list order, within the caller's transaction.
void renumber(db::Database& db)
{
    // The ids are collected before the first update, because changing xh alters the very order
    // being read. Rows with ids 7, 3, 9 and xh 1, 4, 4 come out as 7, 3, 9 and get 1, 2, 3.
    const QVariantList ids = db.column(QStringLiteral("SELECT id") + kListOrder);
    int k = 0;
    for (const QVariant& id : ids) {
        ++k;
        // IS NOT also compares correctly with Null, and it spares rows that already hold k a
        // needless write.
        db.execute(QStringLiteral("UPDATE tm SET xh=? WHERE id=? AND xh IS NOT ?"), {k, id, k});
    }
}

} // namespace

struct Document::Impl {
    db::Database db;
    bool readOnly = false;
    // A read-only opening of a document whose numbering is broken: its questions' ids in list order,
    // numbered 1 to n here instead of in the file.
    std::optional<QList<qint64>> order;
};

// d points to an Impl from the start and is only ever replaced by another one, so isOpen and close
// work before anything was opened.
Document::Document() : d(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
Document::~Document() = default;

void Document::openReadOnly(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw Error(kMissingText + QLatin1Char('\n') + path);
    // Everything is prepared in a separate Impl and moved into d as the last step, so a throw on
    // the way leaves the current document open.
    auto fresh = std::make_unique<Impl>();
    try {
        fresh->db.openReadOnly(path);
    } catch (const Error&) {
        throw Error(kNotQvtyText + QLatin1Char('\n') + path);
    }
    if (!hasSchema(fresh->db))
        throw Error(kNotQvtyText + QLatin1Char('\n') + path);
    fresh->readOnly = true;
    // The file may not be changed here, so the order is kept in memory: position 0 holds the id
    // shown as question 1.
    if (!numberedOneToN(fresh->db)) {
        QList<qint64> ids;
        for (const QVariant& id : fresh->db.column(QStringLiteral("SELECT id") + kListOrder))
            ids << id.toLongLong();
        fresh->order = ids;
    }
    d = std::move(fresh);
}

void Document::reopenWritable()
{
    if (!isOpen())
        throw Error(kMissingText);
    // The read-only connection stays in d until the writable one is ready, so a failure here
    // leaves the document readable. The new Impl starts with readOnly false and no order, which
    // fits because the numbering is corrected in the file itself.
    auto fresh = std::make_unique<Impl>();
    fresh->db.open(d->db.path());
    // Deleted questions and media must not travel on in free pages.
    fresh->db.execute(QStringLiteral("PRAGMA secure_delete=ON"));
    // The player and the editor count on the numbers 1 to n (rows from older tools may have gaps,
    // duplicates or values that are no whole number): they are given in the order the list shows.
    if (!numberedOneToN(fresh->db)) {
        db::Transaction t(fresh->db);
        renumber(fresh->db);
        t.commit();
    }
    d = std::move(fresh);
}

Document::Opening Document::openWithPasswords(const QString& path, const AskPassword& askOpen,
                                              const AskPassword& askEdit, SettingsRecord* record)
{
    // Works on a local Document, so a refusal or an exception leaves this object and *record
    // untouched. After the swap, the previous document is closed when the local one is destroyed.
    Document fresh;
    fresh.openReadOnly(path);
    const SettingsRecord r = fresh.readSettings();
    // Both answers start refused: only a confirmed prompt (or no password) lets the opening on.
    const bool openOk = !r.hasOpenPassword() || (askOpen && askOpen(r.openHash));
    if (!openOk)
        return Opening::OpenRefused;
    const bool editOk = !r.hasEditPassword() || (askEdit && askEdit(r.editHash));
    const bool protectedFile = isWriteProtected(path);
    if (editOk && !protectedFile)
        fresh.reopenWritable();
    d.swap(fresh.d);
    if (record)
        *record = r;
    // A refused edit password is reported ahead of write protection when both apply.
    if (!editOk)
        return Opening::OpenedReadOnly;
    return protectedFile ? Opening::OpenedWriteProtected : Opening::Opened;
}

void Document::close()
{
    // The Impl is kept and its flags reset, so a stale order cannot answer lookups after closing.
    d->db.close();
    d->readOnly = false;
    d->order.reset();
}

bool Document::isOpen() const { return d->db.isOpen(); }
bool Document::isReadOnly() const { return d->readOnly; }
QString Document::path() const { return d->db.path(); }
db::Database& Document::database() { return d->db; }

void Document::requireWritable() const
{
    // A closed document and a read-only one give the same error.
    if (!isOpen() || d->readOnly)
        throw Error(kReadOnlyText);
}

QByteArray Document::settingsImage() const
{
    return d->db.scalar(QStringLiteral("SELECT SETBin FROM SetBin ORDER BY id LIMIT 1")).toByteArray();
}

SettingsRecord Document::readSettings() const
{
    return SettingsRecord::decode(settingsImage());
}

QString Document::guid() const
{
    return d->db.scalar(QStringLiteral("SELECT guid FROM SetBin ORDER BY id LIMIT 1")).toString();
}

QByteArray Document::playTemplate() const
{
    return d->db.scalar(QStringLiteral("SELECT moban FROM SetBin ORDER BY id LIMIT 1")).toByteArray();
}

void Document::writeSettings(const SettingsRecord& record, const std::optional<QByteArray>& playTemplate)
{
    requireWritable();
    db::Transaction t(d->db);
    writeSettingsRow(d->db, record, playTemplate && !playTemplate->isEmpty() ? QVariant(*playTemplate) : QVariant(),
                     true);
    t.commit();
}

QList<ListRow> Document::list() const
{
    QList<ListRow> out;
    const auto rows = d->db.rows(QStringLiteral("SELECT id, xh, z, j, zsd, tmwb") + kListOrder);
    out.reserve(rows.size());
    // With order set, a row's number is its position: the third row gets 3 even if its stored xh
    // is 7. This agrees with xhOfId and idOfXh only because the query sorts by the same kListOrder
    // that filled order.
    for (const QVariantList& r : rows)
        out.append({r[0].toLongLong(), d->order ? int(out.size()) + 1 : r[1].toInt(), r[2].toString(),
                    r[3].toString(), r[4].toString(), r[5].toString()});
    return out;
}

int Document::questionCount() const
{
    return d->db.scalar(QStringLiteral("SELECT count(*) FROM tm WHERE xh > 0")).toInt();
}

QByteArray Document::blob(qint64 id, Blob which) const
{
    return d->db.scalar(QStringLiteral("SELECT ") + blobColumn(which) + QStringLiteral(" FROM tm WHERE id=?"), {id})
        .toByteArray();
}

bool Document::blobToFile(qint64 id, Blob which, const QString& path) const
{
    // An empty or Null blob returns before the file is opened, so a file already at path stays as
    // it was.
    const QByteArray bytes = blob(id, which);
    if (bytes.isEmpty())
        return false;
    // A working copy for the office or a player: no sync, but a failed write leaves no file.
    QFile file(path);
    try {
        OpenStoreFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
        WriteAt(file, 0, bytes);
        file.close();
        // close() flushes buffered data but returns nothing, so a late write failure shows only in
        // error().
        if (file.error() != QFileDevice::NoError)
            throw Error(WriteFailureText(EIO, path));
    } catch (...) {
        // The file is closed before removal because Windows does not delete a file that is still
        // open.
        file.close();
        QFile::remove(path);
        throw;
    }
    return true;
}

MediaInfo Document::media(qint64 id) const
{
    const auto rows = d->db.rows(QStringLiteral("SELECT tmmtm, damtm FROM tm WHERE id=?"), {id});
    if (rows.isEmpty())
        return {};
    return {rows[0][0].toString(), rows[0][1].toString()};
}

int Document::xhOfId(qint64 id) const
{
    // indexOf gives -1 for an unknown id, which the + 1 turns into 0, the value for no question.
    if (d->order)
        return int(d->order->indexOf(id)) + 1;
    const QVariant xh = d->db.scalar(QStringLiteral("SELECT xh FROM tm WHERE id=? AND xh > 0"), {id});
    return xh.isNull() ? 0 : xh.toInt();
}

QString Document::answerText(qint64 id) const
{
    return d->db.scalar(QStringLiteral("SELECT dawb FROM tm WHERE id=?"), {id}).toString();
}

qint64 Document::idOfXh(int xh) const
{
    // value() returns 0 for a position outside the list, so xh 0 or n + 1 gives 0 without a range
    // check.
    if (d->order)
        return d->order->value(xh - 1);
    return d->db.scalar(QStringLiteral("SELECT id FROM tm WHERE xh=? ORDER BY id LIMIT 1"), {xh}).toLongLong();
}

std::optional<PlayRow> Document::playRow(int xh) const
{
    // With order set, the row has to be found by id, since its stored xh may be missing, doubled
    // or fractional.
    const auto rows =
        d->order ? d->db.rows(QStringLiteral("SELECT id, DTSJ, dawb, tmmtm, damtm FROM tm WHERE id=?"), {idOfXh(xh)})
                 : d->db.rows(QStringLiteral("SELECT id, DTSJ, dawb, tmmtm, damtm FROM tm WHERE xh=? ORDER BY id LIMIT 1"), {xh});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rows[0];
    return PlayRow{r[0].toLongLong(), r[1], r[2].toString(), r[3].toString(), r[4].toString()};
}

qint64 Document::appendQuestion(const QuestionFields& fields)
{
    return appendQuestions({fields}).constFirst();
}

QList<qint64> Document::appendQuestions(const QList<QuestionFields>& rows)
{
    // Checked before the empty list is handled, so a read-only document throws even when there is
    // nothing to add.
    requireWritable();
    QList<qint64> ids;
    if (rows.isEmpty())
        return ids;
    ids.reserve(rows.size());
    db::Transaction t(d->db);
    // Relies on the numbering being 1 to n, so that the maximum equals the count: after 5
    // questions, two new rows get 6 and 7. Without questions max is Null, coalesce makes it 0, and
    // numbering starts at 1.
    int next = d->db.scalar(QStringLiteral("SELECT coalesce(max(xh), 0) + 1 FROM tm WHERE xh > 0")).toInt();
    for (const QuestionFields& fields : rows) {
        // xh leads both lists, so a row with no field set still gives a valid INSERT.
        QStringList columns{QStringLiteral("xh")};
        QVariantList values{next++};
        collect(fields, columns, values);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        d->db.execute(QStringLiteral("INSERT INTO tm (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                          + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      values);
        ids << d->db.lastInsertId();
    }
    t.commit();
    return ids;
}

void Document::updateQuestion(qint64 id, const QuestionFields& fields)
{
    requireWritable();
    QStringList columns;
    QVariantList values;
    collect(fields, columns, values);
    if (columns.isEmpty())
        return;
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral("=?");
    // The id goes last because its placeholder follows those of the SET list: with z and dawb set,
    // the statement is UPDATE tm SET z=?,dawb=? WHERE id=?.
    values << id;
    db::Transaction t(d->db);
    // A count other than 1 means that no row has this id, and the throw leaves before commit.
    if (d->db.execute(QStringLiteral("UPDATE tm SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE id=?"),
                      values)
        != 1)
        throw Error(kNoSuchQuestion);
    t.commit();
}

void Document::setMedia(qint64 id, Side side, const QString& type, const QByteArray& bytes)
{
    requireWritable();
    const QString t = mediaType(type);
    if (t.isEmpty())
        throw Error(QStringLiteral("媒体文件类型无效：") + type);
    db::Transaction tr(d->db);
    // Type and bytes change in one statement, so they cannot drift apart. Empty bytes are bound as
    // a non-null empty array, unlike the Null that removeMedia writes.
    if (d->db.execute(QStringLiteral("UPDATE tm SET ") + mediaTypeColumn(side) + QStringLiteral("=?, ")
                          + mediaBinColumn(side) + QStringLiteral("=? WHERE id=?"),
                      {t, bytes.isEmpty() ? QVariant(QByteArray("")) : QVariant(bytes), id})
        != 1)
        throw Error(kNoSuchQuestion);
    tr.commit();
}

void Document::removeMedia(qint64 id, Side side)
{
    requireWritable();
    db::Transaction tr(d->db);
    if (d->db.execute(QStringLiteral("UPDATE tm SET ") + mediaTypeColumn(side) + QStringLiteral("=NULL, ")
                          + mediaBinColumn(side) + QStringLiteral("=NULL WHERE id=?"),
                      {id})
        != 1)
        throw Error(kNoSuchQuestion);
    tr.commit();
}

void Document::deleteQuestions(const QList<qint64>& ids)
{
    requireWritable();
    db::Transaction t(d->db);
    // An id without a row deletes nothing and raises no error, unlike in updateQuestion. Removing
    // question 2 of 4 then moves 3 to 2 and 4 to 3, in the same transaction, so no gap is ever
    // committed.
    for (const qint64 id : ids)
        d->db.execute(QStringLiteral("DELETE FROM tm WHERE id=?"), {id});
    renumber(d->db);
    t.commit();
}

void Document::setOrder(const QList<qint64>& ids)
{
    requireWritable();
    db::Transaction t(d->db);
    QSet<qint64> have;
    for (const QVariant& v : d->db.column(QStringLiteral("SELECT id FROM tm WHERE xh > 0")))
        have.insert(v.toLongLong());
    const QSet<qint64> given(ids.cbegin(), ids.cend());
    // The sets must match, and the size test catches repeats: ids 5, 5, 6 for questions 5 and 6
    // give equal sets, but 2 differs from 3. A row with xh 0 or below is not in have, so naming it
    // is refused too.
    if (given != have || given.size() != ids.size())
        throw Error(QStringLiteral("题目顺序与文档中的题目不一致，未保存！"));
    int k = 0;
    for (const qint64 id : ids) {
        ++k;
        d->db.execute(QStringLiteral("UPDATE tm SET xh=? WHERE id=? AND xh IS NOT ?"), {k, id, k});
    }
    t.commit();
}

void Document::saveAs(const QString& target) const
{
    // Only an open document is needed, not a writable one, so a read-only opening can be saved
    // elsewhere.
    if (!isOpen())
        throw Error(kMissingText);
    // Every change is in the file already; renaming a copy over the open file would leave this
    // connection writing to a file that is gone.
    const QFileInfo self(path()), other(target);
    // Canonical paths resolve links and differing spellings of one file. They are empty for a
    // missing file, hence the test for existence first.
    if (other.exists() && self.canonicalFilePath() == other.canonicalFilePath())
        return;
    const QString tmp = PartPathBeside(target);
    try {
        d->db.copyTo(tmp);
        CommitPartFile(tmp, target);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

bool isWriteProtected(const QString& path)
{
    const QFileInfo fi(path);
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // The superuser passes isWritable even on a file with mode 0444, so the permission bits are
    // tested as well.
    return !fi.isWritable() || !(fi.permissions() & anyWrite);
}

bool createDocument(const QString& target, const SettingsRecord& record, const QString& templatePath,
                    const std::function<bool()>& confirmReplace)
{
    if (!QFileInfo(templatePath).isFile())
        throw Error(kTemplateMissingText + templatePath);
    // Without a confirmReplace callback an existing target is replaced unasked.
    if (QFileInfo::exists(target) && confirmReplace && !confirmReplace())
        return false;
    const QString tmp = PartPathBeside(target);
    try {
        WriteWholeFile(tmp, ReadWholeFile(templatePath));
        {
            // The inner block ends the connection before the rename, and on an exception before
            // the handler removes the temporary file.
            db::Database db;
            db.open(tmp);
            if (!hasSchema(db))
                throw Error(kNotQvtyText + QLatin1Char('\n') + templatePath);
            // The change is made on a copy, so the caller's record keeps its own fullScreen.
            SettingsRecord r = record;
            r.fullScreen = -1;
            db::Transaction t(db);
            writeSettingsRow(db, r, QVariant(), false);
            t.commit();
            db.close();
        }
        CommitPartFile(tmp, target);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    return true;
}

// With these settings a crash during building can leave the file corrupt, so they suit only a file
// that can be thrown away and built again.
void buildWithoutJournal(db::Database& file)
{
    file.execute(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    file.execute(QStringLiteral("PRAGMA synchronous=OFF"));
}

// Neither checks xh nor opens a transaction: the caller must number the rows 1 to n without gaps
// and group the inserts.
void insertBuiltRow(db::Database& file, const BuiltRow& row)
{
    file.execute(QStringLiteral("insert into tm (xh, tmbin, dabin, tmwb, dawb, z, j, zsd, km) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {row.xh, row.tmbin, row.dabin, row.tmwb, row.dawb, row.z, row.j, row.zsd, row.km});
}

// Replaces the guid even when one is present, unlike writeSettingsRow, so files built from one
// template do not share it.
void stampFile(db::Database& file, const QString& exet)
{
    const QVariant first = file.scalar(QStringLiteral("select id from SetBin order by id limit 1"));
    if (first.isNull())
        file.execute(QStringLiteral("insert into SetBin (guid, exet) values (?, ?)"), {os::newGuid(), exet});
    else
        file.execute(QStringLiteral("update SetBin set guid=?, exet=? where id=?"), {os::newGuid(), exet, first});
}

} // namespace quor::qvty

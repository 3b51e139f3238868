#pragma once
// One open projection document (".QVTY", an SQLite file made from MYQV.dll). Every write to the format
// goes through here: the settings row, question rows, media, deletion, order, new document and
// save-as. Each write is one transaction; failures throw quor::Error with the text the user reads,
// and a refused write changes nothing.
//
// Questions are the rows of tm with xh 1 to n and no gaps (the player maps list position k to xh k);
// rows with xh 0, below 0 or Null stay in the file and are never listed. Row functions address rows
// by id. Other numbering (gaps, duplicates, fractions, texts) is made 1 to n in list order (xh, then
// id) at opening: in the file by a writable opening, in memory only by a read-only one.
#include "platform/db/Database.h"
#include "projection/store/SettingsRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quor::qvty {

inline const QString kTemplateFile = QStringLiteral("MYQV.dll");
inline const QString kExet = QStringLiteral("QVTY");
inline const QString kMissingText = QStringLiteral("题库文件不存在！");
inline const QString kNotQvtyText = QStringLiteral("文件不是quorshow文件，无法打开！");
inline const QString kReadOnlyText = QStringLiteral("文档以只读方式打开，不能修改！");
inline const QString kTemplateMissingText = QStringLiteral("系统文件丢失，丢失文件为：");

// The blob columns of a question row.
enum class Blob { Question, Answer, QuestionMedia, AnswerMedia }; // tmbin, dabin, tmmtbin, damtbin
enum class Side { Question, Answer };                              // tmmtm/tmmtbin, damtm/damtbin

// One line of the editor's list (never a blob).
struct ListRow {
    qint64 id = 0;
    int xh = 0;
    QString z, j, zsd, tmwb; // Null reads as ""
};

// The texts and documents of a question; fields left unset are not written.
struct QuestionFields {
    std::optional<QString> z, j, zsd, km, tmwb, dawb;
    std::optional<QByteArray> tmbin, dabin;
    std::optional<QVariant> das, ksdaxh;
};

// What the player reads of a question row besides its documents.
struct PlayRow {
    qint64 id = 0;
    QVariant dtsj; // seconds allowed, as stored (Null when empty)
    QString dawb, tmmtm, damtm; // Null reads as ""
};

struct MediaInfo {
    QString questionType, answerType; // "" when none
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Opens path read-only: "题库文件不存在！\n<path>" when it is missing, "文件不是quorshow文件，无法
    // 打开！\n<path>" when it is no database or lacks a table or column. On failure this object keeps
    // what it had open before.
    void openReadOnly(const QString& path);
    // Reopens the same file writable (after the edit password was accepted or not asked).
    void reopenWritable();
    void close();

    // The one opening for editor and player: opens path read-only, reads its record, asks for the
    // open password (askOpen gets the stored hash and returns whether it was confirmed) and then the
    // edit password, each only when set, and reopens writable unless the edit password was refused
    // or the file is write-protected (OpenedWriteProtected).
    // Only a successful opening replaces what this object had open; a missing or foreign file throws
    // as openReadOnly does.
    enum class Opening { Opened, OpenedReadOnly, OpenedWriteProtected, OpenRefused };
    using AskPassword = std::function<bool(const QByteArray& hash)>;
    Opening openWithPasswords(const QString& path, const AskPassword& askOpen, const AskPassword& askEdit,
                              SettingsRecord* record = nullptr);

    bool isOpen() const;
    bool isReadOnly() const;
    QString path() const;
    db::Database& database();

    // Settings row. A missing row, an empty or short SETBin reads as the cleared record.
    SettingsRecord readSettings() const;
    QByteArray settingsImage() const; // SETBin as stored ("" when no row or Null)
    QString guid() const;
    QByteArray playTemplate() const; // moban ("" when Null)
    // Writes SETBin, moban (Null when playTemplate is nullopt), guid only while empty, exet.
    void writeSettings(const SettingsRecord& record, const std::optional<QByteArray>& playTemplate);

    // The questions in xh order.
    QList<ListRow> list() const;
    int questionCount() const;
    QByteArray blob(qint64 id, Blob which) const;
    // Writes the blob to path only when it holds at least one byte; returns whether it did.
    bool blobToFile(qint64 id, Blob which, const QString& path) const;
    MediaInfo media(qint64 id) const;
    qint64 idOfXh(int xh) const; // 0 when none
    // The first row with this xh; nullopt when none.
    std::optional<PlayRow> playRow(int xh) const;
    int xhOfId(qint64 id) const;  // 0 when no question has it
    QString answerText(qint64 id) const; // dawb ("" when Null or no row)

    // A new question after the last (xh = n + 1); returns its id.
    qint64 appendQuestion(const QuestionFields& fields);
    // New questions after the last, in order (xh = n + 1, n + 2, …), all or none in one transaction;
    // returns their ids.
    QList<qint64> appendQuestions(const QList<QuestionFields>& rows);
    void updateQuestion(qint64 id, const QuestionFields& fields);
    // Attaches media of type (normalised: lower case, one leading "." dropped; it must be 1 to 10 of
    // a-z and 0-9) or, with removeMedia, sets both columns to Null.
    void setMedia(qint64 id, Side side, const QString& type, const QByteArray& bytes);
    void removeMedia(qint64 id, Side side);
    // Deletes the rows and renumbers the remaining questions 1 to n in their old order.
    void deleteQuestions(const QList<qint64>& ids);
    // Gives the questions xh 1 to n in the order of ids, which must name every question once.
    void setOrder(const QList<qint64>& ids);

    // Copies this document to target as one piece (VACUUM INTO a temporary file in target's folder,
    // synced, renamed over target). Saving onto the open file itself changes nothing.
    void saveAs(const QString& target) const;

private:
    void requireWritable() const;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// True when the file must not be written: the user may not write it, or no write permission bit is
// set at all (a copy marked read-only, which even the superuser leaves alone).
bool isWriteProtected(const QString& path);

// Makes a new document at target from templatePath: a copy under a temporary name in target's folder
// with the settings row (record with full screen on, new guid, exet "QVTY"), synced and renamed over
// target. When target exists, confirmReplace is asked first; false leaves it byte-identical and
// returns false. A missing template throws "系统文件丢失，丢失文件为：<path>"; any failure leaves
// target as it was and no temporary file behind.
bool createDocument(const QString& target, const SettingsRecord& record, const QString& templatePath,
                    const std::function<bool()>& confirmReplace = {});

// Building a file whole from the template under a temporary name (a slide set's ".QVTY", an
// electronic paper's ".QVSJ"): it becomes durable once, when it is renamed into place, so the
// engine's own journal and syncs would only repeat that. Call before the first write.
void buildWithoutJournal(db::Database& file);
// One question row of such a file at position xh; the blobs are written as given (Null for none).
struct BuiltRow {
    int xh = 0;
    QVariant tmbin, dabin;
    QString tmwb, dawb, z, j, zsd, km;
};
void insertBuiltRow(db::Database& file, const BuiltRow& row);
// Stamps the first settings row (made when there is none) with a new guid and exet: kExet for a
// projection document, "QVSJ" for an electronic paper. Its record and template stay as they are.
void stampFile(db::Database& file, const QString& exet);

} // namespace quor::qvty

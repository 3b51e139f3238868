// Opening projection documents and every write to them.
#include "projection/store/Document.h"

#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::qvty;

namespace {

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

class DocumentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString tpl = QDir(qEnvironmentVariable("QUOR_DATA_DIR")).filePath(kTemplateFile);

    QString path(const QString& name) const { return dir.filePath(name); }

    QString makeDoc(const QString& name = QStringLiteral("a.QVTY"), const SettingsRecord& r = {})
    {
        EXPECT_TRUE(createDocument(path(name), r, tpl));
        return path(name);
    }

    // A writable document with questions q1..qn.
    void openWithQuestions(Document& doc, int n)
    {
        doc.openReadOnly(makeDoc());
        doc.reopenWritable();
        for (int i = 1; i <= n; ++i) {
            QuestionFields f;
            f.tmwb = QStringLiteral("q%1").arg(i);
            f.z = QStringLiteral("章");
            f.tmbin = QByteArray("doc") + QByteArray::number(i);
            doc.appendQuestion(f);
        }
    }

    static QStringList texts(const Document& doc)
    {
        QStringList out;
        for (const ListRow& r : doc.list())
            out << QStringLiteral("%1:%2").arg(r.xh).arg(r.tmwb);
        return out;
    }

    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(DocumentTest, NewDocumentAfterStartUp)
{
    Document doc;
    doc.openReadOnly(makeDoc(QStringLiteral("n.QVTY"), recordForNewDocument(SettingsRecord(), true)));
    const QByteArray image = doc.settingsImage();
    ASSERT_EQ(image.size(), 2215);
    QByteArray expected(2215, '\0');
    expected[2080] = expected[2081] = '\xff';
    EXPECT_EQ(image, expected);
    EXPECT_EQ(doc.guid().size(), 38);
    EXPECT_TRUE(doc.guid().startsWith(QLatin1Char('{')));
    EXPECT_EQ(doc.database().scalar(QStringLiteral("select exet from SetBin")).toString(), QStringLiteral("QVTY"));
    EXPECT_EQ(doc.database().scalar(QStringLiteral("select count(*) from SetBin")).toInt(), 1);
    EXPECT_EQ(doc.database().scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_TRUE(doc.list().isEmpty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("n.QVTY")}); // no temporary file left
}

TEST_F(DocumentTest, NewDocumentsAfterProtectedAndReadOnlyOpenings)
{
    SettingsRecord prot;
    prot.setOpenPassword(QStringLiteral("open"));
    prot.setEditPassword(QStringLiteral("edit"));
    Document doc;
    doc.openReadOnly(makeDoc(QStringLiteral("p.QVTY"), prot));
    const SettingsRecord read = doc.readSettings();

    // Both passwords confirmed: the new document carries both.
    doc.openReadOnly(makeDoc(QStringLiteral("b.QVTY"), recordForNewDocument(read, true)));
    EXPECT_TRUE(checkPassword(doc.readSettings().openHash, QStringLiteral("open")));
    EXPECT_TRUE(checkPassword(doc.readSettings().editHash, QStringLiteral("edit")));
    // The edit password was refused (read-only opening): the new document has none.
    doc.openReadOnly(makeDoc(QStringLiteral("r.QVTY"), recordForNewDocument(read, false)));
    EXPECT_TRUE(checkPassword(doc.readSettings().openHash, QStringLiteral("open")));
    EXPECT_FALSE(doc.readSettings().hasEditPassword());
}

TEST_F(DocumentTest, NewOverExistingFile)
{
    const QString target = path(QStringLiteral("old.QVTY"));
    test::writeFile(target, "the old document");
    int asked = 0;
    EXPECT_FALSE(createDocument(target, {}, tpl, [&] { ++asked; return false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::fileBytes(target), QByteArray("the old document"));

    // A template whose settings row cannot be written: the failure comes after the copy.
    const QString badTpl = path(QStringLiteral("bad.dll"));
    QFile::copy(tpl, badTpl);
    {
        db::Database t;
        t.open(badTpl);
        t.execute(QStringLiteral("CREATE TRIGGER no_row BEFORE INSERT ON SetBin BEGIN SELECT RAISE(ABORT, 'disk'); END"));
    }
    EXPECT_NE(errorOf([&] { createDocument(target, {}, badTpl, [] { return true; }); }), QStringLiteral("(no error)"));
    EXPECT_EQ(test::fileBytes(target), QByteArray("the old document"));

    EXPECT_EQ(errorOf([&] { createDocument(target, {}, path(QStringLiteral("none.dll")), [] { return true; }); }),
              QStringLiteral("系统文件丢失，丢失文件为：") + path(QStringLiteral("none.dll")));
    EXPECT_EQ(test::fileBytes(target), QByteArray("the old document"));
    EXPECT_EQ(entries().size(), 2); // old.QVTY, bad.dll: nothing half-made left behind

    EXPECT_TRUE(createDocument(target, {}, tpl, [] { return true; }));
    Document doc;
    doc.openReadOnly(target);
    EXPECT_EQ(doc.settingsImage().size(), 2215);
}

TEST_F(DocumentTest, OpeningChecksFileAndSchema)
{
    Document doc;
    const QString good = makeDoc();
    doc.openReadOnly(good);

    const QString missing = path(QStringLiteral("missing.QVTY"));
    EXPECT_EQ(errorOf([&] { doc.openReadOnly(missing); }), QStringLiteral("题库文件不存在！\n") + missing);

    const QString text = path(QStringLiteral("text.QVTY"));
    test::writeFile(text, QByteArray(4096, 'x'));
    EXPECT_EQ(errorOf([&] { doc.openReadOnly(text); }), QStringLiteral("文件不是quorshow文件，无法打开！\n") + text);

    // A database without one of the columns (an older or foreign file).
    const QString noColumn = path(QStringLiteral("nocol.QVTY"));
    {
        db::Database d;
        d.open(noColumn, true);
        d.execute(QStringLiteral("CREATE TABLE tm (id INTEGER PRIMARY KEY, xh, z, j, zsd, km, tmbin, tmwb, dabin, dawb, "
                                 "das, ksdaxh, tmmtm, tmmtbin, damtm, DTSJ)"));
        d.execute(QStringLiteral("CREATE TABLE SetBin (id INTEGER PRIMARY KEY, SETBin, moban, guid, exet)"));
    }
    EXPECT_EQ(errorOf([&] { doc.openReadOnly(noColumn); }), QStringLiteral("文件不是quorshow文件，无法打开！\n") + noColumn);

    // Every refusal left the earlier document open.
    EXPECT_EQ(doc.path(), good);
    EXPECT_TRUE(doc.isOpen());
}

TEST_F(DocumentTest, OpeningRefusesAnythingButTheTemplatesTablesAndIndexes)
{
    const QString tmColumns = QStringLiteral("id, xh, z, j, zsd, km, tmbin, tmwb, dabin, dawb, das, ksdaxh, tmmtm, "
                                             "tmmtbin, damtm, damtbin, DTSJ");
    const struct {
        const char* what;
        QStringList statements;
    } cases[] = {
        {"trigger emptying tm on update",
         {QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON tm BEGIN DELETE FROM tm; END")}},
        {"view named tm", {QStringLiteral("ALTER TABLE tm RENAME TO tm0"), QStringLiteral("CREATE VIEW tm AS SELECT * FROM tm0")}},
        {"recursive view named tm",
         {QStringLiteral("DROP TABLE tm"),
          QStringLiteral("CREATE VIEW tm(%1) AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
                         "SELECT n, n, '', '', '', '', NULL, '', NULL, '', 0, 0, '', NULL, '', NULL, NULL FROM c")
              .arg(tmColumns)}},
        {"view beside the tables", {QStringLiteral("CREATE VIEW extra AS SELECT 1")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = makeDoc(QStringLiteral("h%1.QVTY").arg(++n));
        {
            db::Database d;
            d.open(file);
            for (const QString& st : c.statements)
                d.execute(st);
        }
        Document doc;
        EXPECT_EQ(errorOf([&] { doc.openReadOnly(file); }), QStringLiteral("文件不是quorshow文件，无法打开！\n") + file);
        EXPECT_FALSE(doc.isOpen());
    }
    // The template's own indexes pass.
    const QString indexed = makeDoc(QStringLiteral("indexed.QVTY"));
    {
        db::Database d;
        d.open(indexed);
        d.execute(QStringLiteral("CREATE INDEX tm_z ON tm (z)"));
    }
    Document doc;
    doc.openReadOnly(indexed);
    EXPECT_TRUE(doc.isOpen());
}

TEST_F(DocumentTest, ListSkipsRowsOutsideTheNumberingAndReadsNullAsEmpty)
{
    Document doc;
    openWithQuestions(doc, 2);
    auto& db = doc.database();
    db.execute(QStringLiteral("INSERT INTO tm (xh, tmwb) VALUES (0, 'zero'), (-1, 'minus'), (NULL, 'null')"));
    db.execute(QStringLiteral("INSERT INTO tm (xh) VALUES (3)"));
    EXPECT_EQ(texts(doc), (QStringList{"1:q1", "2:q2", "3:"}));
    const ListRow last = doc.list().last();
    EXPECT_EQ(last.z, QString());
    EXPECT_EQ(last.zsd, QString());
    EXPECT_EQ(doc.questionCount(), 3);
    // A new question follows the last one; the rows outside the numbering stay.
    QuestionFields f;
    f.tmwb = QStringLiteral("q4");
    const qint64 id = doc.appendQuestion(f);
    EXPECT_EQ(doc.idOfXh(4), id);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tm")).toInt(), 7);
}

TEST_F(DocumentTest, BatchAppendNumbersAfterTheLastAndIsAllOrNothing)
{
    Document doc;
    openWithQuestions(doc, 2);
    // A row outside the numbering does not move where the batch starts.
    doc.database().execute(QStringLiteral("INSERT INTO tm (xh, tmwb) VALUES (0, 'zero')"));
    QList<QuestionFields> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[i].tmwb = QStringLiteral("n%1").arg(i + 1);
        rows[i].das = 1;
        rows[i].ksdaxh = i + 7;
    }
    rows[1].dabin = QByteArray("answer");
    const QList<qint64> ids = doc.appendQuestions(rows);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(texts(doc), (QStringList{"1:q1", "2:q2", "3:n1", "4:n2", "5:n3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.idOfXh(3 + i), ids[i]);
    EXPECT_EQ(doc.blob(ids[1], Blob::Answer), QByteArray("answer"));
    EXPECT_EQ(doc.database().scalar(QStringLiteral("select ksdaxh from tm where id=?"), {ids[2]}).toInt(), 9);
    EXPECT_TRUE(doc.appendQuestions({}).isEmpty());

    // The third row of a batch fails: none of it stays.
    doc.database().execute(QStringLiteral(
        "CREATE TRIGGER fail BEFORE INSERT ON tm WHEN NEW.tmwb = 'n3' BEGIN SELECT RAISE(ABORT, 'disk'); END"));
    EXPECT_NE(errorOf([&] { doc.appendQuestions(rows); }), QStringLiteral("(no error)"));
    EXPECT_EQ(texts(doc), (QStringList{"1:q1", "2:q2", "3:n1", "4:n2", "5:n3"}));
    EXPECT_EQ(doc.database().scalar(QStringLiteral("select count(*) from tm")).toInt(), 6);
}

TEST_F(DocumentTest, DeletionRenumbersInOldOrder)
{
    Document doc;
    openWithQuestions(doc, 5);
    doc.deleteQuestions({doc.idOfXh(2), doc.idOfXh(4)});
    EXPECT_EQ(texts(doc), (QStringList{"1:q1", "2:q3", "3:q5"}));
    EXPECT_EQ(doc.blob(doc.idOfXh(3), Blob::Question), QByteArray("doc5"));
}

TEST_F(DocumentTest, BrokenNumberingIsMadeOneToNAtOpeningInListOrder)
{
    struct Case {
        const char* name;
        QVariantList xh;  // rows q1, q2, … in id order
        QStringList list; // as listed and played
        QString stored;   // xh of q1, q2, … after a writable opening
    };
    const QList<Case> cases = {
        {"duplicates, a fraction, a text, a gap, rows outside",
         {1, 2, 2, 2.5, QStringLiteral("abc"), 9, 0, -1, QVariant()},
         {"1:q1", "2:q2", "3:q3", "4:q4", "5:q6", "6:q5"},
         "1 2 3 4 6 5 0 -1 null"},
        {"gaps", {5, 2, 7}, {"1:q2", "2:q1", "3:q3"}, "2 1 3"},
        {"one to n already, out of id order", {3, 1, 2, 0}, {"1:q2", "2:q3", "3:q1"}, "3 1 2 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeDoc(QStringLiteral("n.QVTY"));
        {
            Document w;
            w.openReadOnly(file);
            w.reopenWritable();
            for (int i = 0; i < c.xh.size(); ++i)
                w.database().execute(QStringLiteral("INSERT INTO tm (xh, tmwb) VALUES (?, ?)"),
                                     {c.xh[i], QStringLiteral("q%1").arg(i + 1)});
        }
        auto stored = [](Document& doc) {
            return doc.database()
                .scalar(QStringLiteral("SELECT group_concat(ifnull(xh, 'null'), ' ') FROM (SELECT xh FROM tm ORDER BY id)"))
                .toString();
        };
        auto expectNumbered = [&](const Document& doc) {
            EXPECT_EQ(texts(doc), c.list);
            const QList<ListRow> rows = doc.list();
            EXPECT_EQ(doc.questionCount(), rows.size());
            for (int k = 1; k <= rows.size(); ++k) {
                EXPECT_EQ(doc.idOfXh(k), rows[k - 1].id) << k;
                const std::optional<PlayRow> play = doc.playRow(k);
                EXPECT_EQ(play ? play->id : 0, rows[k - 1].id) << k;
                EXPECT_EQ(doc.xhOfId(rows[k - 1].id), k) << k;
            }
        };
        // Write-protected: the same numbering in memory, the file left as it was.
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        const QByteArray before = test::fileBytes(file);
        {
            Document doc;
            ASSERT_EQ(doc.openWithPasswords(file, {}, {}), Document::Opening::OpenedWriteProtected);
            expectNumbered(doc);
        }
        EXPECT_EQ(test::fileBytes(file), before);
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        // Writable: renumbered in the file, which then reads the same from any opening.
        {
            Document doc;
            ASSERT_EQ(doc.openWithPasswords(file, {}, {}), Document::Opening::Opened);
            expectNumbered(doc);
        }
        Document again;
        again.openReadOnly(file);
        EXPECT_EQ(stored(again), c.stored);
        expectNumbered(again);
        again.close();
        QFile::remove(file);
    }
}

TEST_F(DocumentTest, FailedDeletionChangesNothing)
{
    Document doc;
    openWithQuestions(doc, 5);
    doc.database().execute(QStringLiteral(
        "CREATE TRIGGER fail BEFORE UPDATE OF xh ON tm WHEN NEW.xh = 3 BEGIN SELECT RAISE(ABORT, 'disk'); END"));
    EXPECT_NE(errorOf([&] { doc.deleteQuestions({doc.idOfXh(2), doc.idOfXh(4)}); }), QStringLiteral("(no error)"));
    EXPECT_EQ(texts(doc), (QStringList{"1:q1", "2:q2", "3:q3", "4:q4", "5:q5"}));
}

TEST_F(DocumentTest, DeletedContentDoesNotStayInTheFile)
{
    Document doc;
    openWithQuestions(doc, 2);
    const QByteArray secret = QByteArray("SECRET-MEDIA-").repeated(400);
    doc.setMedia(doc.idOfXh(1), Side::Question, QStringLiteral("wav"), secret);
    doc.deleteQuestions({doc.idOfXh(1)});
    doc.close();
    EXPECT_FALSE(test::fileBytes(path(QStringLiteral("a.QVTY"))).contains("SECRET-MEDIA-"));
}

TEST_F(DocumentTest, Order)
{
    Document doc;
    openWithQuestions(doc, 3);
    const qint64 a = doc.idOfXh(1), b = doc.idOfXh(2), c = doc.idOfXh(3);
    doc.setOrder({c, a, b});
    EXPECT_EQ(texts(doc), (QStringList{"1:q3", "2:q1", "3:q2"}));
    for (const QList<qint64>& bad : {QList<qint64>{a, b}, QList<qint64>{a, b, b}, QList<qint64>{a, b, c, 999}})
        EXPECT_NE(errorOf([&] { doc.setOrder(bad); }), QStringLiteral("(no error)"));
    EXPECT_EQ(texts(doc), (QStringList{"1:q3", "2:q1", "3:q2"}));
}

TEST_F(DocumentTest, MediaAttachAndRemove)
{
    Document doc;
    openWithQuestions(doc, 1);
    const qint64 id = doc.idOfXh(1);
    struct Case { QString given, stored; };
    for (const Case& c : {Case{"SWF", "swf"}, Case{".Mp4", "mp4"}, Case{"exe", "exe"}, Case{"mp3", "mp3"}}) {
        doc.setMedia(id, Side::Answer, c.given, "bytes");
        EXPECT_EQ(doc.media(id).answerType, c.stored);
    }
    doc.setMedia(id, Side::Question, QStringLiteral("wav"), "RIFF....");
    for (const QString& bad : {QStringLiteral("a.b.mp3"), QStringLiteral("../x"), QString(), QStringLiteral("abcdefghijk")})
        EXPECT_NE(errorOf([&] { doc.setMedia(id, Side::Question, bad, "x"); }), QStringLiteral("(no error)")) << bad.toStdString();
    EXPECT_EQ(doc.media(id).questionType, QStringLiteral("wav"));
    EXPECT_EQ(doc.blob(id, Blob::QuestionMedia), QByteArray("RIFF...."));

    const QString out = path(QStringLiteral("m.wav"));
    EXPECT_TRUE(doc.blobToFile(id, Blob::QuestionMedia, out));
    EXPECT_EQ(test::fileBytes(out), QByteArray("RIFF...."));
    const QString none = path(QStringLiteral("none.doc"));
    EXPECT_FALSE(doc.blobToFile(id, Blob::Answer, none)); // an empty column makes no file
    EXPECT_FALSE(QFile::exists(none));

    doc.removeMedia(id, Side::Question);
    EXPECT_EQ(doc.database().scalar(QStringLiteral("select count(*) from tm where tmmtm is null and tmmtbin is null")).toInt(), 1);
    EXPECT_EQ(doc.media(id).answerType, QStringLiteral("mp3"));
    EXPECT_NE(errorOf([&] { doc.removeMedia(999, Side::Question); }), QStringLiteral("(no error)"));
}

TEST_F(DocumentTest, UpdateWritesOnlyTheGivenFields)
{
    Document doc;
    openWithQuestions(doc, 1);
    const qint64 id = doc.idOfXh(1);
    QuestionFields f;
    f.tmbin = QByteArray("new doc");
    f.tmwb = QStringLiteral("new text");
    doc.updateQuestion(id, f);
    EXPECT_EQ(doc.blob(id, Blob::Question), QByteArray("new doc"));
    EXPECT_EQ(doc.list().first().tmwb, QStringLiteral("new text"));
    EXPECT_EQ(doc.list().first().z, QStringLiteral("章"));
    EXPECT_NE(errorOf([&] { doc.updateQuestion(999, f); }), QStringLiteral("(no error)"));
}

TEST_F(DocumentTest, ReadOnlyOpeningRefusesEveryWrite)
{
    const QString file = makeDoc();
    {
        Document w;
        w.openReadOnly(file);
        w.reopenWritable();
        QuestionFields f;
        f.tmwb = QStringLiteral("q1");
        w.appendQuestion(f);
    }
    const QByteArray before = test::fileBytes(file);
    Document doc;
    doc.openReadOnly(file);
    ASSERT_TRUE(doc.isReadOnly());
    const qint64 id = doc.idOfXh(1);
    const QList<std::function<void()>> writes = {
        [&] { doc.writeSettings({}, std::nullopt); },
        [&] { doc.appendQuestion({}); },
        [&] { doc.appendQuestions({QuestionFields{}}); },
        [&] { QuestionFields f; f.tmwb = QStringLiteral("x"); doc.updateQuestion(id, f); },
        [&] { doc.setMedia(id, Side::Question, QStringLiteral("wav"), "x"); },
        [&] { doc.removeMedia(id, Side::Answer); },
        [&] { doc.deleteQuestions({id}); },
        [&] { doc.setOrder({id}); },
    };
    for (const auto& w : writes)
        EXPECT_EQ(errorOf(w), QStringLiteral("文档以只读方式打开，不能修改！"));
    // The connection itself is read-only too.
    EXPECT_NE(errorOf([&] { doc.database().execute(QStringLiteral("DELETE FROM tm")); }), QStringLiteral("(no error)"));
    doc.close();
    EXPECT_EQ(test::fileBytes(file), before);
}

TEST_F(DocumentTest, SettingsRowsMissingEmptyOrShortReadCleared)
{
    Document doc;
    doc.openReadOnly(makeDoc());
    doc.reopenWritable();
    auto& db = doc.database();
    SettingsRecord set;
    set.zoom = 90;
    set.setOpenPassword(QStringLiteral("x"));
    doc.writeSettings(set, std::nullopt);
    EXPECT_EQ(doc.readSettings(), set);

    for (const QVariant& bad : {QVariant(), QVariant(QByteArray("")), QVariant(set.encode().left(2214))}) {
        db.execute(QStringLiteral("UPDATE SetBin SET SETBin=?"), {bad});
        EXPECT_EQ(doc.readSettings(), SettingsRecord());
    }
    db.execute(QStringLiteral("DELETE FROM SetBin"));
    EXPECT_EQ(doc.readSettings(), SettingsRecord());
    EXPECT_EQ(doc.settingsImage(), QByteArray());
}

TEST_F(DocumentTest, WriteSettingsKeepsGuidAndSetsTemplate)
{
    Document doc;
    doc.openReadOnly(makeDoc());
    doc.reopenWritable();
    const QString guid = doc.guid();
    SettingsRecord r;
    r.timingMode = CountUp;
    doc.writeSettings(r, QByteArray("template doc"));
    EXPECT_EQ(doc.guid(), guid);
    EXPECT_EQ(doc.playTemplate(), QByteArray("template doc"));
    EXPECT_EQ(doc.readSettings().timingMode, CountUp);
    doc.writeSettings(r, std::nullopt);
    EXPECT_TRUE(doc.database().scalar(QStringLiteral("select moban from SetBin")).isNull());

    // A row without guid gets one; a table without a row gets its row.
    doc.database().execute(QStringLiteral("UPDATE SetBin SET guid=NULL, exet=NULL"));
    doc.writeSettings(r, std::nullopt);
    EXPECT_EQ(doc.guid().size(), 38);
    doc.database().execute(QStringLiteral("DELETE FROM SetBin"));
    doc.writeSettings(r, std::nullopt);
    EXPECT_EQ(doc.database().scalar(QStringLiteral("select count(*) from SetBin where exet='QVTY'")).toInt(), 1);
}

TEST_F(DocumentTest, SaveAsReplacesTargetWithACompleteCopy)
{
    Document doc;
    openWithQuestions(doc, 3);
    SettingsRecord r;
    r.setEditPassword(QStringLiteral("e"));
    doc.writeSettings(r, std::nullopt);
    const QString target = path(QStringLiteral("copy.QVTY"));
    test::writeFile(target, "an older file");
    doc.saveAs(target);
    Document copy;
    copy.openReadOnly(target);
    EXPECT_EQ(texts(copy), texts(doc));
    EXPECT_TRUE(checkPassword(copy.readSettings().editHash, QStringLiteral("e")));
    EXPECT_EQ(entries(), (QStringList{"a.QVTY", "copy.QVTY"}));
    // Onto the open file itself (under another spelling): the file stays, and writes still reach it.
    doc.saveAs(dir.path() + QStringLiteral("/./a.QVTY"));
    QuestionFields f;
    f.tmwb = QStringLiteral("q4");
    doc.appendQuestion(f);
    doc.close();
    doc.openReadOnly(path(QStringLiteral("a.QVTY")));
    EXPECT_EQ(doc.questionCount(), 4);
    // A folder that does not exist: nothing is made, the failure is told.
    EXPECT_NE(errorOf([&] { doc.saveAs(path(QStringLiteral("no/such.QVTY"))); }), QStringLiteral("(no error)"));
}

TEST_F(DocumentTest, WriteProtectedFileOpensReadOnlyAndSavesAs)
{
    const struct {
        QFile::Permissions perms;
        bool isProtected;
    } cases[] = {
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, false},
        {QFile::ReadOwner | QFile::WriteGroup, false},
        {QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, true},
        {QFile::ReadOwner, true},
    };
    for (const auto& c : cases) {
        const QString file = makeDoc(QStringLiteral("p.QVTY"));
        ASSERT_TRUE(QFile::setPermissions(file, c.perms));
        EXPECT_EQ(isWriteProtected(file), c.isProtected) << int(c.perms);
        Document doc;
        const auto opening = doc.openWithPasswords(file, {}, {});
        EXPECT_EQ(opening, c.isProtected ? Document::Opening::OpenedWriteProtected : Document::Opening::Opened);
        EXPECT_EQ(doc.isReadOnly(), c.isProtected);
        doc.close();
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(file);
    }

    // Save-as from a read-only opening: the copy is whole and the original untouched.
    Document w;
    openWithQuestions(w, 2);
    w.close();
    const QString file = path(QStringLiteral("a.QVTY"));
    const QByteArray before = test::fileBytes(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    Document doc;
    ASSERT_EQ(doc.openWithPasswords(file, {}, {}), Document::Opening::OpenedWriteProtected);
    EXPECT_EQ(errorOf([&] { doc.appendQuestion({}); }), kReadOnlyText);
    const QString target = path(QStringLiteral("copy.QVTY"));
    EXPECT_EQ(errorOf([&] { doc.saveAs(target); }), QStringLiteral("(no error)"));
    Document copy;
    EXPECT_EQ(copy.openWithPasswords(target, {}, {}), Document::Opening::Opened);
    EXPECT_EQ(texts(copy), (QStringList{"1:q1", "2:q2"}));
    EXPECT_EQ(test::fileBytes(file), before);
}

TEST_F(DocumentTest, OpeningWithPasswords)
{
    SettingsRecord both;
    both.setOpenPassword(QStringLiteral("开门"));
    both.setEditPassword(QStringLiteral("Edit"));
    SettingsRecord editOnly;
    editOnly.setEditPassword(QStringLiteral("Edit"));
    const QString plain = makeDoc(QStringLiteral("plain.QVTY"));
    const QString prot = makeDoc(QStringLiteral("both.QVTY"), both);
    const QString edit = makeDoc(QStringLiteral("edit.QVTY"), editOnly);

    QStringList asked;
    // A prompt that types text and reports whether it matched.
    auto typing = [&](const QString& name, const QString& text) {
        return [&asked, name, text](const QByteArray& hash) {
            asked << name;
            return checkPassword(hash, text);
        };
    };
    auto refusing = [&](const QString& name) {
        return [&asked, name](const QByteArray&) {
            asked << name;
            return false;
        };
    };
    using O = Document::Opening;
    Document doc;
    SettingsRecord rec;
    EXPECT_EQ(doc.openWithPasswords(plain, refusing("open"), refusing("edit"), &rec), O::Opened);
    EXPECT_TRUE(asked.isEmpty()); // no password, no prompt
    EXPECT_FALSE(doc.isReadOnly());

    // A refused open password keeps the earlier document, writable, and its record.
    EXPECT_EQ(doc.openWithPasswords(prot, typing("open", "开"), refusing("edit"), &rec), O::OpenRefused);
    EXPECT_EQ(asked, QStringList{"open"});
    EXPECT_EQ(doc.path(), plain);
    EXPECT_FALSE(doc.isReadOnly());
    EXPECT_FALSE(rec.hasOpenPassword());
    // No prompt at all (a closed window) counts as refused.
    EXPECT_EQ(doc.openWithPasswords(prot, {}, {}), O::OpenRefused);

    asked.clear();
    EXPECT_EQ(doc.openWithPasswords(prot, typing("open", "开门"), typing("edit", "edit"), &rec), O::OpenedReadOnly);
    EXPECT_EQ(asked, (QStringList{"open", "edit"}));
    EXPECT_EQ(doc.path(), prot);
    EXPECT_TRUE(doc.isReadOnly());
    EXPECT_TRUE(rec.hasEditPassword());

    asked.clear();
    EXPECT_EQ(doc.openWithPasswords(edit, refusing("open"), typing("edit", "Edit")), O::Opened);
    EXPECT_EQ(asked, QStringList{"edit"}); // only the edit prompt
    EXPECT_FALSE(doc.isReadOnly());
    doc.appendQuestion({});
}

TEST_F(DocumentTest, FailedFetchLeavesNoFile)
{
    Document doc;
    openWithQuestions(doc, 1);
    const QString out = path(QStringLiteral("q.doc"));
    FileFault = [](FileOp op, const QString&) { return op == FileOp::Write ? ENOSPC : 0; };
    const QString error = errorOf([&] { doc.blobToFile(doc.idOfXh(1), Blob::Question, out); });
    FileFault = nullptr;
    EXPECT_TRUE(error.startsWith(kDiskFull)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(doc.blobToFile(doc.idOfXh(1), Blob::Question, out));
    EXPECT_EQ(test::fileBytes(out), QByteArray("doc1"));
}

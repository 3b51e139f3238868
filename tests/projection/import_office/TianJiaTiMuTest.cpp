// Analysed papers stored as questions of a projection document: numbering, row values, records without
// ranges, refusals and failures that must leave the document as it was.
#include "support/OfficeTestEnv.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "projection/TianJiaTiMu.h"
#include "projection/store/Document.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;
using office::WordDoc;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

// Mode 2: each answer after its question; question 2 holds a table.
const QByteArray kMode2 = "<p>1．甲题<br>第二行</p><p>答案：A</p>"
                          "<p>2．乙题</p><table border=1><tr><td>x</td><td>y</td></tr></table><p>答案：B</p>"
                          "<p>3．丙题</p><p>D．值为x<sup>2</sup></p><p>答案：C</p>";

// Mode 1: a fenced group 2-3, question 5 without an answer.
const QByteArray kMode1 = "<p>1．甲题</p><p>\\\\\\</p><p>2．乙题</p><p>3．丙题</p><p>\\\\\\=2-3</p>"
                          "<p>4．丁题</p><p>5．戊题</p><p>参考答案</p><p>1．A</p><p>2．B</p><p>3．C</p><p>4．D</p>";

class TianJiaTiMuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("a.QVTY"));
        ASSERT_TRUE(qvty::createDocument(file, qvty::SettingsRecord(), os::appDir() + qvty::kTemplateFile));
        doc.openReadOnly(file);
        doc.reopenWritable();
    }
    void TearDown() override
    {
        if (!source.isNull())
            source.close();
    }

    // A Word 97 paper made by the office from the HTML, opened hidden and analysed as the import window does.
    void analyse(const QString& name, const QByteArray& body)
    {
        const QString html = dir.filePath(name + ".html");
        QFile f(html);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
        f.close();
        WordDoc d = WordDoc::open(html);
        const QString path = dir.filePath(name + ".doc");
        d.saveAsWord97(path);
        d.close();
        if (!source.isNull())
            source.close();
        source = WordDoc::open(path);
        const split::SourceStamp stamp = entry::sourceNow(source);
        const QString text = source.text();
        split::SplitOptions o;
        o.variant = split::SplitVariant::Show;
        o.mode = split::analysisMode(text);
        split::SplitResult r = split::FenXiDOC(split::paragraphTexts(text), o);
        ASSERT_FALSE(r.stopped());
        list.assign(std::move(r.items), stamp);
    }

    void label(const QString& z, const QString& j, const QString& zsd)
    {
        for (split::SplitItem& r : list.items()) {
            r[2] = z;
            r[3] = j;
            r[9] = zsd;
        }
    }

    QVariantList row(int xh, const char* columns)
    {
        const auto rows = doc.database().rows(QStringLiteral("SELECT ") + QString::fromLatin1(columns)
                                                  + QStringLiteral(" FROM tm WHERE xh=?"),
                                              {xh});
        return rows.isEmpty() ? QVariantList() : rows[0];
    }

    // The text of a stored Word document, read back by the office.
    QString storedText(qint64 id, qvty::Blob which)
    {
        const QString path = dir.filePath(QStringLiteral("back.doc"));
        QFile::remove(path);
        if (!doc.blobToFile(id, which, path))
            return QStringLiteral("(none)");
        WordDoc d = WordDoc::open(path);
        const QString t = d.text();
        d.close();
        return t;
    }

    // The stored document as the office's HTML.
    QString storedHtml(qint64 id, qvty::Blob which)
    {
        const QString path = dir.filePath(QStringLiteral("back.doc")), html = dir.filePath(QStringLiteral("back.html"));
        QFile::remove(path);
        if (!doc.blobToFile(id, which, path))
            return {};
        WordDoc d = WordDoc::open(path);
        d.saveAs(html, QStringLiteral("HTML (StarWriter)"));
        d.close();
        QFile f(html);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QStringList listed()
    {
        QStringList out;
        for (const qvty::ListRow& r : doc.list())
            out << QStringLiteral("%1:%2").arg(r.xh).arg(r.tmwb.section(QLatin1Char('\r'), 0, 0));
        return out;
    }

    QTemporaryDir dir;
    QString file;
    qvty::Document doc;
    WordDoc source;
    split::TiMuFX list;
};

} // namespace

TEST_F(TianJiaTiMuTest, Mode2PaperIntoANewDocumentThenAgainAfterIt)
{
    analyse(QStringLiteral("m2"), kMode2);
    ASSERT_EQ(list.TiMuFXCount(), 3);
    label(QStringLiteral("第一章"), QStringLiteral("第二节"), QStringLiteral("力"));
    TianJiaTimes times;
    const TianJiaResult r = TianJiaTiMu(list, source, doc, nullptr, &times);
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(r.added, 3);
    EXPECT_TRUE(r.notCopied.isEmpty());
    EXPECT_EQ(r.lastId, doc.idOfXh(3));
    EXPECT_GT(times.copyNs, 0);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("1:1．甲题\x0b第二行"), QStringLiteral("2:2．乙题"),
                                     QStringLiteral("3:3．丙题")}));

    struct Case {
        int xh;
        const char* answer;
        const char* questionHas;
    };
    for (const Case& c : {Case{1, "A", "第二行"}, Case{2, "B", "x\r\x07y"}, Case{3, "C", "丙题"}}) {
        SCOPED_TRACE(c.xh);
        const QVariantList v = row(c.xh, "z, j, zsd, dawb, das, ksdaxh, id, tmwb");
        ASSERT_EQ(v.size(), 8);
        EXPECT_EQ(v[0].toString(), QStringLiteral("第一章"));
        EXPECT_EQ(v[1].toString(), QStringLiteral("第二节"));
        EXPECT_EQ(v[2].toString(), QStringLiteral("力"));
        EXPECT_EQ(v[3].toString(), list.item(c.xh).text(split::DaAnWenBen));
        EXPECT_TRUE(v[3].toString().contains(QString::fromUtf8(c.answer)));
        EXPECT_EQ(v[4].toInt(), 1); // mode 2 leaves the question count empty
        EXPECT_EQ(v[5].toInt(), c.xh);
        const qint64 id = v[6].toLongLong();
        // The question holds its paragraphs only; the answer its own, with its label.
        const QString q = storedText(id, qvty::Blob::Question);
        EXPECT_TRUE(q.contains(QString::fromUtf8(c.questionHas))) << q.toStdString();
        EXPECT_FALSE(q.contains(QStringLiteral("答案"))) << q.toStdString();
        // The stored text is the stored document's, to its last mark.
        EXPECT_EQ(v[7].toString(), q);
        EXPECT_EQ(storedText(id, qvty::Blob::Answer), QStringLiteral("答案：") + QString::fromUtf8(c.answer) + "\r\r");
    }
    // The superscript at the question's end stays on its character.
    const QString html = storedHtml(doc.idOfXh(3), qvty::Blob::Question);
    const qsizetype text = html.indexOf(QStringLiteral("值为"));
    ASSERT_GE(text, 0) << html.toStdString();
    EXPECT_EQ(html.lastIndexOf(QStringLiteral("<sup"), text), -1) << html.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<sup>(<[^>]*>)*2<")))) << html.toStdString();

    // The same analysis again follows the stored questions.
    EXPECT_EQ(TianJiaTiMu(list, source, doc).added, 3);
    EXPECT_EQ(doc.questionCount(), 6);
    EXPECT_EQ(listed().at(3), QStringLiteral("4:1．甲题\x0b第二行"));
    EXPECT_EQ(row(6, "ksdaxh")[0].toInt(), 3);
}

// More questions than the office takes in one call, some skipped (a question without its answer has no
// range in this layout): each stored row gets its own question and answer.
TEST_F(TianJiaTiMuTest, EveryRowKeepsItsOwnDocumentsAcrossOfficeCalls)
{
    QByteArray html;
    QList<int> skipped, stored;
    for (int q = 1; q <= 23; ++q) {
        html += "<p>" + QByteArray::number(q) + "．题" + QByteArray::number(q) + "</p>";
        if (q % 4 == 0)
            skipped << q;
        else
            html += "<p>答案：A" + QByteArray::number(q) + "</p>";
    }
    analyse(QStringLiteral("many"), html);
    ASSERT_EQ(list.TiMuFXCount(), 23);
    const TianJiaResult r = TianJiaTiMu(list, source, doc);
    EXPECT_EQ(r.notCopied, skipped);
    for (int q = 1; q <= 23; ++q)
        if (!skipped.contains(q))
            stored << q;
    ASSERT_EQ(r.added, stored.size());
    for (int xh = 1; xh <= r.added; ++xh) {
        SCOPED_TRACE(xh);
        const QString number = QString::number(stored[xh - 1]);
        const qint64 id = doc.idOfXh(xh);
        EXPECT_EQ(row(xh, "tmwb")[0].toString(), number + QStringLiteral("．题") + number + QStringLiteral("\r\r"));
        EXPECT_EQ(storedText(id, qvty::Blob::Question), number + QStringLiteral("．题") + number + QStringLiteral("\r\r"));
        EXPECT_EQ(storedText(id, qvty::Blob::Answer), QStringLiteral("答案：A") + number + QStringLiteral("\r\r"));
    }
}

TEST_F(TianJiaTiMuTest, Mode1GroupsAndRecordsWithoutRanges)
{
    analyse(QStringLiteral("m1"), kMode1);
    ASSERT_EQ(list.TiMuFXCount(), 4); // 1, the group 2-3, 4, 5
    ASSERT_EQ(list.item(4).num(split::DaAnDuanQi), 0);
    // A record that lost its question range is skipped.
    list.item(3)[split::TiMuDuanQi] = 0;
    const TianJiaResult r = TianJiaTiMu(list, source, doc);
    EXPECT_EQ(r.added, 3);
    // Only the record left out is reported: 4, stored with an empty answer, is no failure.
    EXPECT_EQ(r.notCopied, (QList<int>{3}));
    EXPECT_EQ(entry::notCopiedText(r.notCopied), QStringLiteral("下列题目的题目或答案未能复制：\r\n3"));
    EXPECT_EQ(storedText(doc.idOfXh(3), qvty::Blob::Question).left(4), QStringLiteral("5．戊题"));
    EXPECT_EQ(storedText(doc.idOfXh(3), qvty::Blob::Answer), QStringLiteral("(none)"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("1:1．甲题"), QStringLiteral("2:2．乙题"), QStringLiteral("3:5．戊题")}));
    // The group keeps its count and first number; the answers follow the answer section.
    EXPECT_EQ(row(2, "das, ksdaxh"), (QVariantList{2, 2}));
    EXPECT_TRUE(storedText(doc.idOfXh(2), qvty::Blob::Question).contains(QStringLiteral("3．丙题")));
    EXPECT_TRUE(storedText(doc.idOfXh(2), qvty::Blob::Answer).contains(QStringLiteral("3．C")));
    // No answer range: no answer document, no error.
    EXPECT_EQ(storedText(doc.idOfXh(3), qvty::Blob::Answer), QStringLiteral("(none)"));
    EXPECT_EQ(row(3, "ksdaxh")[0].toInt(), 5);
}

TEST_F(TianJiaTiMuTest, RefusalsAndFailuresLeaveTheDocumentAsItWas)
{
    analyse(QStringLiteral("m2"), kMode2);
    TianJiaTiMu(list, source, doc); // 3 questions stored before
    const QStringList before = listed();

    // A paragraph number the document does not have fails the whole import, not the rest of it.
    split::TiMuFX broken = list;
    broken.item(3)[split::TiMuDuanZhi] = 999;
    EXPECT_THROW(TianJiaTiMu(broken, source, doc), std::exception);
    EXPECT_EQ(listed(), before);

    // A store failure on the last row takes the others with it.
    doc.database().execute(QStringLiteral(
        "CREATE TRIGGER fail BEFORE INSERT ON tm WHEN NEW.xh = 6 BEGIN SELECT RAISE(ABORT, 'disk'); END"));
    EXPECT_THROW(TianJiaTiMu(list, source, doc), Error);
    EXPECT_EQ(listed(), before);
    doc.database().execute(QStringLiteral("DROP TRIGGER fail"));

    // The import document edited after the analysis: refused before anything is copied.
    source.insertBefore(office::DocRange{0, 0}, QStringLiteral("新"));
    const TianJiaResult r = TianJiaTiMu(list, source, doc);
    EXPECT_EQ(r.refused, split::SourceChangedText);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(listed(), before);

    // A read-only document: the store's refusal.
    analyse(QStringLiteral("again"), kMode2);
    doc.close();
    doc.openReadOnly(file);
    try {
        TianJiaTiMu(list, source, doc);
        ADD_FAILURE() << "stored into a read-only document";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), qvty::kReadOnlyText);
    }
    EXPECT_EQ(listed(), before);
}

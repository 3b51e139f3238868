// The benchmark document generator: numbering, media and passwords (documents given, no office).
#include "bench/MakeQvty.h"

#include "projection/store/Document.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quor;

// Builds a document from three question and answer pairs, reads it back through qvty::Document,
// and checks that numbering, texts, media and password hashes arrived as the options asked. The
// sample documents are plain byte strings, so no office is needed.
TEST(MakeQvty, DocumentHoldsNumberedQuestionsMediaAndPasswords)
{
    makeqvty::Docs docs;
    for (int i = 0; i < 3; ++i) {
        docs.questions.append({QByteArray("question doc ") + char('0' + i), QStringLiteral("题%1").arg(i)});
        docs.answers.append({QByteArray("answer doc ") + char('0' + i), QStringLiteral("答%1").arg(i)});
    }
    makeqvty::Options o;
    o.questions = 20;
    o.media = 4;
    // A total for the whole file: 400,000 bytes over 4 media items gives about 100,000 each,
    // checked below within 10 percent.
    o.mediaBytes = 400'000;
    o.openPassword = QStringLiteral("o");
    o.editPassword = QStringLiteral("e");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.QVTY"));
    makeqvty::MakeDocument(path, docs, o);

    qvty::Document doc;
    doc.openReadOnly(path);
    const QList<qvty::ListRow> rows = doc.list();
    ASSERT_EQ(rows.size(), 20);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].xh, i + 1);
        // Three texts serve 20 rows in turn, so row index 4 gets pair 4 % 3 = 1.
        EXPECT_EQ(rows[i].tmwb, QStringLiteral("题%1").arg(i % 3));
        EXPECT_FALSE(rows[i].z.isEmpty());
    }
    EXPECT_EQ(doc.blob(rows[4].id, qvty::Blob::Answer), QByteArray("answer doc 1"));
    // A medium sits on either the question or the answer side, and coalesce takes whichever is
    // filled.
    const QList<QVariantList> media = doc.database().rows(QStringLiteral(
        "SELECT coalesce(tmmtm, damtm), length(coalesce(tmmtbin, damtbin)) FROM tm "
        "WHERE tmmtm IS NOT NULL OR damtm IS NOT NULL ORDER BY xh"));
    ASSERT_EQ(media.size(), 4);
    EXPECT_EQ(media[0][0].toString(), QStringLiteral("wav"));
    EXPECT_EQ(media[1][0].toString(), QStringLiteral("png"));
    for (const QVariantList& m : media)
        EXPECT_NEAR(m[1].toDouble(), 100'000, 10'000);
    EXPECT_TRUE(qvty::checkPassword(doc.readSettings().openHash, QStringLiteral("o")));
    EXPECT_TRUE(qvty::checkPassword(doc.readSettings().editHash, QStringLiteral("e")));
}

TEST(MakeQvty, WavAndPngAreReadableFiles)
{
    const QByteArray wav = makeqvty::MakeWav(50'000, 1);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // The RIFF size leaves out its own 8-byte header, and the data size at offset 40 leaves out
    // all 44 header bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));

    QByteArray png = makeqvty::MakePng(60'000, 2);
    QBuffer buf(&png);
    QImageReader reader(&buf, "png");
    // Decoding the whole image also catches damaged pixel data, which a check of the signature
    // would miss.
    EXPECT_FALSE(reader.read().isNull());
}

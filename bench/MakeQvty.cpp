/*
 * Builds a projection document filled with sample maths questions and media, as input for
 * benchmarks. MakeDocs has generated texts turned into a small set of question and answer
 * documents, and MakeDocument repeats that set over as many questions as the options ask, so the
 * office work does not grow with the document. The media come from MakeWav and MakePng, which
 * compute samples and pixels from a size and a seed, so a repeated call gives the same content.
 * Questions are stored first, because media are attached by the ids that storing them returns.
 */
#include "bench/MakeQvty.h"

#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "projection/store/Document.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <random>

namespace quor::makeqvty {

namespace {

const char* const kChapters[] = {"第一章 有理数", "第二章 整式的加减", "第三章 一元一次方程", "第四章 几何图形初步"};

QString templatePath()
{
    return os::appDir() + qvty::kTemplateFile;
}

} // namespace

Docs MakeDocs(int distinct)
{
    QStringList markups;
    for (int i = 0; i < distinct; ++i) {
        markups << QStringLiteral("第%1题 计算：(-3)^{2} + %1 × 4 - 12 ÷ (-2) 的值是多少？请写出计算过程，并说明每一步的依据。\n"
                                  "|A|%2|B|%3|\n|C|%4|D|%5|")
                       .arg(i + 1)
                       .arg(i * 2 + 13)
                       .arg(i * 3 + 7)
                       .arg(i + 21)
                       .arg(i * 5 + 2);
        markups << QStringLiteral("答案：%1\n解析：先算乘方，再算乘除，最后算加减。").arg(QChar(u'A' + i % 4));
    }
    // The list alternates question, answer, question, answer, and the loop below relies on the
    // results keeping that order: made[0] and made[1] are the first pair.
    const QList<makebank::MadeDoc> made = makebank::MakeWordDocs(markups);
    Docs docs;
    for (int i = 0; i < made.size(); i += 2) {
        docs.questions << made[i];
        docs.answers << made[i + 1];
    }
    return docs;
}

QByteArray MakeWav(qint64 bytes, int seed)
{
    const quint32 rate = 22050;
    // The 44 bytes are the header and a sample takes 2, so 1,044 bytes give 500 samples. Sizes too
    // small for a sample still give one.
    const quint32 samples = quint32(qMax<qint64>(1, (bytes - 44) / 2));
    QByteArray wav(44 + qsizetype(samples) * 2, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, wav.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, wav.data() + at); };
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes, which are the tag and this field itself.
    put32(4, quint32(wav.size() - 8));
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, samples * 2);
    // Seeds cycle through five tones, from 220 Hz for seed 0 to 1100 Hz for seed 4.
    const double freq = 220.0 * (1 + seed % 5);
    for (quint32 i = 0; i < samples; ++i)
        put16(44 + int(i) * 2, quint16(qint16(8000 * std::sin(2 * M_PI * freq * i / rate))));
    return wav;
}

QByteArray MakePng(qint64 bytes, int seed)
{
    // Noise keeps about 3 bytes a pixel.
    const int side = int(std::sqrt(double(bytes) / 3.0));
    QImage img(side, side, QImage::Format_RGB888);
    std::mt19937 rng{quint32(seed)};
    for (int y = 0; y < side; ++y) {
        // Rows are fetched one at a time because QImage may pad them to a multiple of 4 bytes;
        // just the side * 3 colour bytes are filled.
        uchar* line = img.scanLine(y);
        for (int x = 0; x < side * 3; ++x)
            line[x] = uchar(rng());
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // Below 3 bytes the side is 0 and the image is null, so saving fails and the error is thrown.
    if (!img.save(&buf, "PNG"))
        throw Error(QStringLiteral("PNG not made"));
    return out;
}

void MakeDocument(const QString& path, const Docs& docs, const Options& options)
{
    qvty::SettingsRecord record;
    record.setOpenPassword(options.openPassword);
    record.setEditPassword(options.editPassword);
    if (!qvty::createDocument(path, record, templatePath(), [] { return true; }))
        throw Error(QStringLiteral("not made: ") + path);
    qvty::Document doc;
    doc.openReadOnly(path);
    doc.reopenWritable();
    QList<qint64> ids;
    {
        db::Transaction t(doc.database());
        for (int i = 0; i < options.questions; ++i) {
            // With no documents k stays 0, which avoids a remainder by zero, and the questions are
            // stored without contents.
            const int k = docs.questions.isEmpty() ? 0 : i % docs.questions.size();
            qvty::QuestionFields f;
            f.z = QString::fromUtf8(kChapters[i % 4]);
            f.j = QStringLiteral("第%1节").arg(i % 3 + 1);
            f.zsd = QStringLiteral("知识点%1").arg(i % 7 + 1);
            f.km = QStringLiteral("初中数学");
            if (!docs.questions.isEmpty()) {
                f.tmbin = docs.questions[k].bytes;
                f.tmwb = docs.questions[k].text;
                f.dabin = docs.answers[k].bytes;
                f.dawb = docs.answers[k].text;
            }
            ids << doc.appendQuestion(f);
        }
        t.commit();
    }
    const qint64 each = options.media > 0 ? options.mediaBytes / options.media : 0;
    for (int m = 0; m < options.media && !ids.isEmpty(); ++m) {
        // Spreads the files evenly: 40 files over 200 questions go to every fifth one. With 10
        // questions, files 0 to 3 share the first.
        const qint64 id = ids[(m * ids.size() / options.media) % ids.size()];
        // The side changes every two files while the kind changes every file, so four files in a
        // row cover WAV and PNG on the question, then on the answer.
        const qvty::Side side = (m / 2) % 2 ? qvty::Side::Answer : qvty::Side::Question;
        if (m % 2 == 0)
            doc.setMedia(id, side, QStringLiteral("wav"), MakeWav(each, m));
        else
            doc.setMedia(id, side, QStringLiteral("png"), MakePng(each, m));
    }
}

} // namespace quor::makeqvty

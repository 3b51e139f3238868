#pragma once
// Projection documents for the benchmarks: N questions whose real Word 97 question and answer
// documents (made once by the office) are stored round-robin, with chapters and texts, M media
// files (WAV made by code and PNG, in turn) and optionally both passwords. Written through the
// document store only.
#include "bench/MakeBankDocs.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quor::makeqvty {

struct Options {
    int questions = 200;
    int media = 40;
    qint64 mediaBytes = 100LL << 20; // all media files together
    QString openPassword, editPassword;
};

// The question and answer documents, made by the running office (started when needed).
struct Docs {
    QList<makebank::MadeDoc> questions, answers;
};
Docs MakeDocs(int distinct = 10);

// A WAV of about bytes bytes (16-bit mono tone) and a PNG of about bytes bytes (noise, which does
// not compress).
QByteArray MakeWav(qint64 bytes, int seed);
QByteArray MakePng(qint64 bytes, int seed);

// Makes the document at path (replacing it) from docs. Throws quor::Error.
void MakeDocument(const QString& path, const Docs& docs, const Options& options);

} // namespace quor::makeqvty

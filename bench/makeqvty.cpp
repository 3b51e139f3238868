// makeqvty [--count N] [--media M] [--media-mb MB] [--open-password P] [--edit-password P] OUT.QVTY
// Makes a projection document for the benchmarks and for trying quorshow: N questions (default 200)
// with real Word 97 documents made once by the office, M media files (default 40, about 100 MB in
// all), optionally both passwords. The office is started and quit by the tool.
#include "bench/MakeQvty.h"

#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

using namespace quor;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a projection document for the benchmarks."));
    parser.addHelpOption();
    const QCommandLineOption countOpt(QStringLiteral("count"), QStringLiteral("Questions (default 200)."),
                                      QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption mediaOpt(QStringLiteral("media"), QStringLiteral("Media files (default 40)."),
                                      QStringLiteral("M"), QStringLiteral("40"));
    const QCommandLineOption mbOpt(QStringLiteral("media-mb"), QStringLiteral("Media size in all (default 100)."),
                                   QStringLiteral("MB"), QStringLiteral("100"));
    const QCommandLineOption openOpt(QStringLiteral("open-password"), QStringLiteral("Open password."),
                                     QStringLiteral("P"));
    const QCommandLineOption editOpt(QStringLiteral("edit-password"), QStringLiteral("Edit password."),
                                     QStringLiteral("P"));
    parser.addOptions({countOpt, mediaOpt, mbOpt, openOpt, editOpt});
    parser.addPositionalArgument(QStringLiteral("OUT.QVTY"), QStringLiteral("The document to make."));
    parser.process(app);

    makeqvty::Options o;
    bool ok1 = false, ok2 = false, ok3 = false;
    o.questions = parser.value(countOpt).toInt(&ok1);
    o.media = parser.value(mediaOpt).toInt(&ok2);
    o.mediaBytes = parser.value(mbOpt).toLongLong(&ok3) << 20;
    o.openPassword = parser.value(openOpt);
    o.editPassword = parser.value(editOpt);
    if (parser.positionalArguments().size() != 1 || !ok1 || !ok2 || !ok3 || o.questions < 1 || o.media < 0) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    office::OfficeApp::instance().setHeadless(true);
    int rc = 0;
    try {
        const makeqvty::Docs docs = makeqvty::MakeDocs();
        makeqvty::MakeDocument(parser.positionalArguments().first(), docs, o);
    } catch (const Error& e) {
        std::fprintf(stderr, "makeqvty: %s\n", qPrintable(e.text()));
        rc = 1;
    }
    office::OfficeApp::instance().quit();
    return rc;
}

// Joins bench_projection: PlayMedia of a 30 MB WAV until the media window reports it loaded (under X),
// beside its floor in the same run: writing the same bytes to a synced temporary file. Its own table is
// printed when the program ends.
#include "BenchProgram.h"
#include "MakeQvty.h"
#include "platform/os/Paths.h"
#include "projection/store/Document.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/FrmSWF.h"
#include "projection/MediaPlay.h"
#include "platform/os/PrivateTemp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace quor;

namespace {

constexpr int kWavBytes = 30 * 1024 * 1024;

// Keyed by "play" and "write", in milliseconds. Each benchmark adds its own readings here, because
// the table at the end works from these and not from the library's aggregates.
std::map<std::string, std::vector<double>>& samples()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}

// Built once and shared by both benchmarks. Both questions carry the same bytes, so the playback
// and the plain write handle equal amounts of data.
struct MediaDoc {
    MediaDoc()
    {
        const QString path = dir.filePath(QStringLiteral("media.QVTY"));
        qvty::createDocument(path, {}, os::appDir() + qvty::kTemplateFile, [] { return true; });
        doc.openReadOnly(path);
        doc.reopenWritable();
        wav = makeqvty::MakeWav(kWavBytes, 0);
        for (int i = 0; i < 2; ++i) {
            qvty::QuestionFields f;
            f.tmwb = QStringLiteral("第%1题").arg(i + 1);
            doc.setMedia(doc.appendQuestion(f), qvty::Side::Question, QStringLiteral("wav"), wav);
        }
    }
    // Declared before doc, so it is destroyed after it: the document object is gone before its
    // directory is removed.
    QTemporaryDir dir;
    qvty::Document doc;
    QByteArray wav;
};

MediaDoc& mediaDoc()
{
    static MediaDoc d;
    return d;
}

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void BM_PlayMediaWav30MB(benchmark::State& state)
{
    if (!onX()) {
        state.SkipWithError("needs X (run under xvfb-run)");
        return;
    }
    show::chooseMediaBackend();
    // Fetched before the loop, so creating the document on the first call stays out of the timing.
    MediaDoc& d = mediaDoc();
    int xh = 1;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        show::PlayMedia(d.doc, QStringLiteral("tm"), xh);
        show::FrmSWF* w = show::mediaWindow();
        // The window may already be loaded when PlayMedia returns. Waiting for the signal then
        // could last until the timeout, so the loop below runs only if it is still needed.
        bool loaded = w && w->isLoaded();
        if (w && !loaded) {
            QEventLoop loop;
            QObject::connect(w, &show::FrmSWF::loaded, &loop, [&] { loaded = true; loop.quit(); });
            // A failure or the 10 second limit ends the wait with loaded still false, so the run
            // is reported as an error and adds no sample.
            QObject::connect(w, &show::FrmSWF::failed, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        if (!loaded) {
            state.SkipWithError("the media window did not load the file");
            break;
        }
        samples()["play"].push_back(elapsed);
        xh = 3 - xh; // the other question: the window is reused, the previous file removed
    }
    if (show::FrmSWF* w = show::mediaWindow())
        w->close();
    // No event loop runs between repetitions, so objects queued with deleteLater are deleted here,
    // outside the timed part.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_PlayMediaWav30MB)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same blob read from the document and written to a synced temporary file.
void BM_PlayMediaBaselineWriteFile(benchmark::State& state)
{
    MediaDoc& d = mediaDoc();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString path = os::tempFilePath(QStringLiteral("wav"));
        d.doc.blobToFile(d.doc.idOfXh(1), qvty::Blob::QuestionMedia, path);
        samples()["write"].push_back(double(t.nsecsElapsed()) / 1e6);
        // Removed after the reading is stored, so the deletion is not counted.
        QFile::remove(path);
    }
}
BENCHMARK(BM_PlayMediaBaselineWriteFile)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

struct Table {
    // Completes the map's construction before this object's own, so the map is destroyed later and
    // the destructor can still read it.
    Table() { samples(); }
    ~Table()
    {
        // Without a playback sample, as when the platform is not X, nothing is printed, even if
        // the baseline ran.
        if (samples()["play"].empty())
            return;
        std::printf("\n%-44s %10s %12s %8s  %s\n", "media figures (medians, ms)", "value", "baseline", "ratio",
                    "limit");
        const double v = bench::median(samples()["play"]);
        const double b = bench::median(samples()["write"]);
        std::printf("%-44s %10.1f %12.1f %8.2f  %s\n", "PlayMedia of a 30 MB WAV until loaded", v, b,
                    b > 0 ? v / b : 0.0, "< 300 ms (baseline: the file written alone)");
        std::fflush(stdout);
    }
} g_table;

} // namespace

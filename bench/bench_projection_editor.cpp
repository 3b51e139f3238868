// quorshow's editor on makeqvty's 200-question document, under X with the office panes: "打开" until the
// first question shows in both panes (list and show apart), switching questions (median of 50 clicks,
// fetch and panes apart), "保存题目" of a one-page question with a table, deleting 30 of the 200 with the
// reload. Each beside its floor in the same run: the store alone (open and list, fetching both
// documents, writing the row, deleting the rows) and, for the save, the office writing both panes.
// Run: xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/bench_projection_editor
#include "bench/BenchProgram.h"
#include "bench/MakeQvty.h"
#include "platform/office/DocPane.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

using namespace quor;
using namespace quor::show;

namespace {

// Times the editor window on a 200-question document and prints each figure beside a floor
// measured in the same run. main stops early without an office and a display, since the document
// and the panes need them. Each benchmark drives the one window from editor(), collects samples
// with its own timer and leaves their medians as a row in table(), which main prints after the
// run. documentPath() and editor() build their objects on first use and need g_program set. The
// benchmarks share the window and its open document, so those after the first check DocPath or
// open their own copy.
bench::Program* g_program = nullptr;

// Rows are filled by position as {ms, floor, target, size, note}, so a change in the order of
// these fields must be followed in each benchmark.
struct Row {
    double ms = 0, floorMs = 0, targetMs = 0;
    QString size, note;
};
// The map sorts by name, and the digit that starts each name ("1 打开", "2 switching") sets the
// order of the printed lines.
std::map<std::string, Row>& table()
{
    static std::map<std::string, Row> t;
    return t;
}

double since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

QString& documentPath()
{
    // Made once, on the first call. The benchmarks call this before their timers start, so
    // building the document is in no sample.
    static QString path = [] {
        const QString p = g_program->dir().filePath(QStringLiteral("editor.QVTY"));
        makeqvty::Options o;
        o.questions = 200;
        makeqvty::MakeDocument(p, makeqvty::MakeDocs(), o);
        return p;
    }();
    return path;
}

QString sizeText(const QString& path)
{
    // The count is fixed text and has to match o.questions above; just the size is read from the
    // file.
    return QStringLiteral("200 questions, %1 MB").arg(double(QFileInfo(path).size()) / 1e6, 0, 'f', 1);
}

Form1ZhiZuoShiJuan& editor()
{
    static Form1ZhiZuoShiJuan* w = [] {
        // The paths are set up before the window is constructed. The window is kept for the whole
        // run and never deleted here.
        InitShowPaths();
        auto* e = new Form1ZhiZuoShiJuan;
        // The two hooks are replaced by empty ones, so the benchmark does not end with the
        // window's program and no menu opens to wait for a choice.
        e->endProgram = [] {};
        e->popupMenu = [](QMenu*) {};
        e->resize(1200, 800);
        e->show();
        e->Form_Load();
        QApplication::processEvents();
        return e;
    }();
    return *w;
}

void settle()
{
    // Handling one event can queue others, so a single pass may leave work behind. Three passes
    // are a fixed number, not a wait until the window is idle.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void BM_Open(benchmark::State& state)
{
    const QString path = documentPath();
    Form1ZhiZuoShiJuan& w = editor();
    std::vector<double> total, list, show, floor;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!w.OpenFile(path))
            state.SkipWithError("open failed");
        settle();
        total.push_back(since(t));
        // The parts again on the open document.
        t.restart();
        // list and show are measured by running those steps again after the full opening, so they
        // need not add up to the total.
        w.ShowTMXX();
        list.push_back(since(t));
        t.restart();
        w.ShowQuestion(w.rowId(1));
        settle();
        show.push_back(since(t));
        t.restart();
        // The floor opens the same file through the store alone, with no window. The sample is
        // taken before d is destroyed, so closing is not counted.
        qvty::Document d;
        d.openReadOnly(path);
        benchmark::DoNotOptimize(d.list());
        floor.push_back(since(t));
    }
    table()["1 打开 (list + first question)"] = {bench::median(total), bench::median(floor), 400, sizeText(path),
        QStringLiteral("list %1 ms, show %2 ms").arg(bench::median(list), 0, 'f', 1).arg(bench::median(show), 0, 'f', 1)};
}

void BM_Switch(benchmark::State& state)
{
    const QString path = documentPath();
    Form1ZhiZuoShiJuan& w = editor();
    // Needed when this benchmark runs alone through a filter, or after one that left another
    // document open.
    if (DocPath != path)
        w.OpenFile(path);
    std::vector<double> total, fetch;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            // Gives rows from 2 to 199: 2, 39, 76, and for i = 6, 222 % 198 = 24, so row 26. 37
            // and 198 share no factor, so the 50 clicks land on 50 different rows and skip row 1.
            const int row = 2 + (i * 37) % 198;
            QElapsedTimer t;
            t.start();
            w.SelectRow(row);
            settle();
            total.push_back(since(t));
            // The fetch is repeated for the row just shown: both documents to files, then the
            // media. Removing the files comes after the sample.
            t.restart();
            const QString a = os::tempFilePath(QStringLiteral("doc")), b = os::tempFilePath(QStringLiteral("doc"));
            DocCn->blobToFile(w.rowId(row), qvty::Blob::Question, a);
            DocCn->blobToFile(w.rowId(row), qvty::Blob::Answer, b);
            benchmark::DoNotOptimize(DocCn->media(w.rowId(row)));
            fetch.push_back(since(t));
            QFile::remove(a);
            QFile::remove(b);
        }
    }
    const double m = bench::median(total), f = bench::median(fetch);
    // The time for panes and boxes is a difference of two medians: 150 ms in total with 10 ms of
    // fetching gives 140 ms.
    table()["2 switching questions (median of 50)"] = {m, f, 200, sizeText(path),
        QStringLiteral("fetch %1 ms, panes and boxes %2 ms").arg(f, 0, 'f', 1).arg(m - f, 0, 'f', 1)};
}

// A one-page question with a table, as RTF the office reads.
QString tableQuestion()
{
    // Builds twelve lines of text, a table of eight rows by three cells, and a last line. Each
    // table row sets its cell edges again with \cellx, and \pard before "End." takes that line out
    // of the table.
    QByteArray body = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\n";
    for (int i = 0; i < 12; ++i)
        body += "Question text of a full page, line " + QByteArray::number(i) + ".\\par\n";
    for (int r = 0; r < 8; ++r) {
        body += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
        for (int c = 0; c < 3; ++c)
            body += "\\intbl cell " + QByteArray::number(r) + "," + QByteArray::number(c) + "\\cell";
        body += "\\row\n";
    }
    body += "\\pard End.\\par}\n";
    const QString path = g_program->dir().filePath(QStringLiteral("table.rtf"));
    // The file is closed when f goes out of scope at the return, so the text is written out before
    // the caller inserts it.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    return path;
}

void BM_Save(benchmark::State& state)
{
    const QString path = documentPath();
    Form1ZhiZuoShiJuan& w = editor();
    if (DocPath != path)
        w.OpenFile(path);
    w.SelectRow(5);
    const QString question = tableQuestion();
    std::vector<double> total, office;
    for (auto _ : state) {
        // Both panes are filled before the timer starts, so the sample is the save alone.
        w.DocTi->document().insertFile(question);
        w.DocDa->document().setText(QStringLiteral("答案：B"));
        QElapsedTimer t;
        t.start();
        if (!w.Command15_Click())
            state.SkipWithError("save failed");
        total.push_back(since(t));
        t.restart();
        QString text;
        // The floor writes the same two panes again right after the save, without storing the row,
        // so the gap between the figures is the editor's and the store's share.
        office::WordDoc ti = w.DocTi->document(), da = w.DocDa->document();
        benchmark::DoNotOptimize(SaveDoc(ti, text));
        benchmark::DoNotOptimize(SaveDoc(da, text));
        office.push_back(since(t));
    }
    table()["3 保存题目 (one page with a table)"] = {bench::median(total), bench::median(office), 200, sizeText(path),
        QStringLiteral("floor: both panes written as Word 97")};
}

void BM_Delete(benchmark::State& state)
{
    const QString path = documentPath();
    Form1ZhiZuoShiJuan& w = editor();
    std::vector<double> total, floor;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets two new copies, such as del1.QVTY and del1.QVTY.2.QVTY: the editor
        // deletes from the first and the store from the second, so both start from the full
        // document.
        const QString copy = g_program->dir().filePath(QStringLiteral("del%1.QVTY").arg(++n));
        QFile::copy(path, copy);
        const QString copy2 = copy + QStringLiteral(".2.QVTY");
        QFile::copy(path, copy2);
        w.OpenFile(copy);
        // Row 1 is selected and the right button released on row 30, which marks the 30 questions
        // to delete; the count of 170 below confirms it.
        w.SelectRow(1);
        w.gridMouseUp(Qt::RightButton, 30);
        state.ResumeTiming();
        // Answers the message box of the deletion with OK, so it has to exist before the click.
        ui::ScriptedMessageBoxes ok{ui::Answer::Ok};
        QElapsedTimer t;
        t.start();
        w.mtDelSel_Click();
        settle();
        total.push_back(since(t));
        if (TiMuCount != 170)
            state.SkipWithError("delete failed");
        qvty::Document d;
        d.openReadOnly(copy2);
        d.reopenWritable();
        QList<qint64> ids;
        // The ids are gathered before the restart, so the floor holds the deletion and one new
        // list, to match the editor's reload.
        for (const qvty::ListRow& r : d.list())
            if (ids.size() < 30)
                ids << r.id;
        t.restart();
        d.deleteQuestions(ids);
        benchmark::DoNotOptimize(d.list());
        floor.push_back(since(t));
    }
    table()["4 deleting 30 of 200 with the reload"] = {bench::median(total), bench::median(floor), 300, sizeText(path),
        QStringLiteral("floor: the store's delete and list")};
}

// The library's own times also cover the floor work inside the loops; the table's figures come
// from the benchmarks' own timers. Deletion is registered last and leaves the window on one of its
// copies.
BENCHMARK(BM_Open)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Switch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::WithDisplay});
    g_program = &program;
    if (!program.office() || !program.display()) {
        std::printf("bench_projection_editor needs X and the office\n");
        // Returns 0, so a machine without X or the office does not count as a failure.
        return 0;
    }
    // Has to live through the run, so message boxes outside the deletion meet the scripted ones
    // too.
    ui::ScriptedMessageBoxes noBoxes;
    const int rc = program.run();
    std::printf("\n%-42s %10s %10s %10s  %s\n", "figure", "ms", "floor ms", "target", "size / parts");
    for (const auto& [name, r] : table())
        std::printf("%-42s %10.1f %10.1f %10.0f  %s; %s\n", name.c_str(), r.ms, r.floorMs, r.targetMs,
                    qPrintable(r.size), qPrintable(r.note));
    return rc;
}

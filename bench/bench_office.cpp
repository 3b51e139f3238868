// What users wait for in the office layer: the office's start up to its first document, inserting a
// question's document into a paper, reading a long document's text by Word's rules, and a question
// with its answer shown in an editable pane (built as the main window's preview builds it, beside the
// earlier way of building it through paragraph numbers), with the messages sent to the office; a pane's
// edited question stored and marked stored, or discarded.
// Run by hand under X (xvfb-run) : bench_office --benchmark_counters_tabular=true
#include "BenchProgram.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quor::office;

namespace {

const QTemporaryDir* g_dir = nullptr;

// About one printed page of a question: a stem, four choices and some explanation.
QString onePageQuestion()
{
    QStringList paras;
    paras << QStringLiteral("1. 下列关于函数 f(x) = x² − 2x + 3 的说法中，正确的是（　　）");
    for (const char* c : {"A", "B", "C", "D"})
        paras << QStringLiteral("%1. 函数在区间 (1, +∞) 上单调递增，最小值为 2").arg(QLatin1String(c));
    for (int i = 0; i < 25; ++i)
        paras << QStringLiteral("解析：配方得 f(x) = (x − 1)² + 2，对称轴为 x = 1，开口向上，所以在对称轴右侧单调递增。第%1行")
                     .arg(i + 1);
    return paras.join(QLatin1Char('\r'));
}

// Twenty pages: paragraphs of body text with a small table every two pages, written as RTF.
QString twentyPageRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\n";
    for (int page = 0; page < 20; ++page) {
        for (int i = 0; i < 30; ++i)
            rtf += "\\pard Question text of the paper, with a formula x = 1\\line and a second line, paragraph " +
                   QByteArray::number(page * 30 + i) + ".\\par\n";
        if (page % 2 == 0) {
            for (int row = 0; row < 3; ++row)
                rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl a\\cell\\pard\\intbl b\\cell"
                       "\\pard\\intbl c\\cell\\row\n";
        }
    }
    rtf += "\\pard End}";
    const QString path = g_dir->filePath(QStringLiteral("twenty.rtf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    return path;
}

void BM_OfficeStartToFirstDocument(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        OfficeApp::instance().quit();
        state.ResumeTiming();
        WordDoc d = WordDoc::createHidden();
        state.PauseTiming();
        d.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OfficeStartToFirstDocument)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InsertOnePageQuestion(benchmark::State& state)
{
    const QString file = g_dir->filePath(QStringLiteral("question.doc"));
    {
        WordDoc q = WordDoc::createHidden();
        q.setText(onePageQuestion());
        q.saveAsWord97(file);
        q.close();
    }
    WordDoc paper = WordDoc::createHidden();
    for (auto _ : state)
        paper.appendFile(file);
    state.counters["paragraphs"] = paper.paragraphCount();
    paper.close();
}
BENCHMARK(BM_InsertOnePageQuestion)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WordTextTwentyPages(benchmark::State& state)
{
    WordDoc d = WordDoc::open(twentyPageRtf());
    qsizetype chars = 0;
    for (auto _ : state) {
        // A change first: the text of an unchanged hidden document is kept, this measures the reading.
        state.PauseTiming();
        d.insertBefore(DocRange{0, 0}, QStringLiteral("x"));
        state.ResumeTiming();
        chars = d.text().size();
    }
    state.counters["paragraphs"] = d.paragraphCount();
    state.counters["chars"] = double(chars);
    d.close();
}
BENCHMARK(BM_WordTextTwentyPages)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A question with its answer in a pane: the two documents as the bank hands them out, and the pane.
struct PreviewFixture {
    QString question, answer;
    QWidget window;
    DocPane* pane = nullptr;

    PreviewFixture()
    {
        question = g_dir->filePath(QStringLiteral("preview-ti.doc"));
        answer = g_dir->filePath(QStringLiteral("preview-da.doc"));
        WordDoc q = WordDoc::createHidden();
        q.setText(onePageQuestion());
        q.saveAsWord97(question);
        q.setText(QStringLiteral("B\r解析：配方得 f(x) = (x − 1)² + 2，对称轴为 x = 1。"));
        q.saveAsWord97(answer);
        q.close();
        window.resize(900, 700);
        pane = new DocPane(&window);
        pane->setGeometry(window.rect());
        window.show();
        pane->newDocument();
        pane->setBars(false);
        QApplication::processEvents();
    }
};

// The earlier preview: the pane emptied, the question inserted, then the answer put in place of a new
// last paragraph found by its number and headed through that paragraph's range.
void previewByParagraphNumbers(WordDoc& doc, const QString& question, const QString& answer)
{
    doc.setText(QString());
    doc.insertFile(question);
    doc.addParagraph();
    const int k = doc.paragraphCount();
    doc.insertFile(answer, k, Place::Replace);
    doc.insertBefore(doc.paragraphRange(k), QStringLiteral("答案："));
}

// The main window's preview now: the question's file replaces the document, the answer's file goes
// after it with its heading.
void previewAppended(WordDoc& doc, const QString& question, const QString& answer)
{
    doc.insertFile(question);
    doc.appendFile(answer, QStringLiteral("答案："), -1);
}

void runPreview(benchmark::State& state, void (*build)(WordDoc&, const QString&, const QString&))
{
    static PreviewFixture* f = new PreviewFixture; // one pane for both: the office keeps it to the end
    quint64 messages = 0;
    for (auto _ : state) {
        const quint64 before = OfficeApp::messagesSent();
        WordDoc doc = f->pane->document();
        build(doc, f->question, f->answer);
        // Shown: the pane's window has had its events (and whatever the office's own events ask of us).
        QApplication::processEvents();
        messages += OfficeApp::messagesSent() - before;
        state.PauseTiming();
        if (!f->pane->documentText().contains(QStringLiteral("答案：B")))
            state.SkipWithError("the answer is not shown");
        state.ResumeTiming();
    }
    state.counters["office_messages"] = double(messages) / double(state.iterations());
}

void BM_PreviewByParagraphNumbers(benchmark::State& state) { runPreview(state, previewByParagraphNumbers); }
BENCHMARK(BM_PreviewByParagraphNumbers)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewAppended(benchmark::State& state) { runPreview(state, previewAppended); }
BENCHMARK(BM_PreviewAppended)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pane whose question holds an edit of the teacher's: shown and marked, then one word put in.
PreviewFixture& editedPane()
{
    static PreviewFixture* f = new PreviewFixture;
    if (!f->pane->hasDocument())
        f->pane->load(f->question);
    WordDoc doc = f->pane->document();
    doc.setText(QString());
    doc.insertFile(f->question);
    f->pane->setModified(false);
    doc.insertBefore(DocRange{0, 0}, QStringLiteral("改"));
    return *f;
}

// The pane marked stored once its store ended (as the windows do), in the way the pane offers.
template <class Pane> void markStoredIn(Pane& pane)
{
    if constexpr (requires { pane.markStored(); })
        pane.markStored();
    else
        pane.setModified(false);
}

// A window's store of a pane's question: the document written as Word 97, then the pane marked stored.
void BM_PaneStore(benchmark::State& state)
{
    const QString file = g_dir->filePath(QStringLiteral("stored.doc"));
    quint64 messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PreviewFixture& f = editedPane();
        state.ResumeTiming();
        const quint64 before = OfficeApp::messagesSent();
        f.pane->save(file);
        markStoredIn(*f.pane);
        messages += OfficeApp::messagesSent() - before;
        state.PauseTiming();
        if (f.pane->edited())
            state.SkipWithError("the store left an edit");
        state.ResumeTiming();
    }
    state.counters["office_messages"] = double(messages) / double(state.iterations());
}
BENCHMARK(BM_PaneStore)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// An edited question discarded: the pane closed without a question from the office.
void BM_PaneDiscard(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PreviewFixture& f = editedPane();
        state.ResumeTiming();
        f.pane->close();
    }
}
BENCHMARK(BM_PaneDiscard)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A first start makes the profile; the figures are for an office with a profile, as users have it.
    quor::bench::Program program(argc, argv, {quor::bench::ProgramNeeds::Office::Yes});
    if (!program.office())
        return 1;
    g_dir = &program.dir();
    return program.run();
}

// makebank [--count N] [--docs D] [--papers P] [--demo] OUT.TDB
// Makes a bank for trying the programs (--demo: the hand-written demo questions) or for the
// benchmarks (N generated questions whose Word documents repeat D distinct question and answer
// documents), with P original papers (table sjk) and their documents. The Word documents are made by the office, which the tool starts and quits.
// The bank appears at OUT only when it is complete; an existing bank is never overwritten.
#include "bench/DemoQuestions.h"
#include "bench/MakeBankDocs.h"
#include "bench/MakeBankText.h"
#include "bench/ProgramBank.h"
#include "core/bank/BankOpening.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/Module1.h"
#include "core/bank/NewBankFiles.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"
#include "platform/os/Guid.h"
#include "platform/os/Paths.h"
#include "platform/os/QuitSignals.h"
#include "platform/ui/MessageBoxes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <set>

using namespace quor;
using bench::ProgramBank;

namespace {

constexpr int kTimuColumns = 29;
// Rows per INSERT statement (29 values each, well below the engine's limit on placeholders).
constexpr int kRowsPerInsert = 500;
// Stored documents are appended in chunks of about this size.
constexpr qsizetype kAppendChunk = 4 << 20;
// Questions per source paper, as in a real paper; seven in ten questions come from one.
constexpr int kQuestionsPerPaper = 25;
constexpr int kGeneratorSeed = 20071;
// Original papers of the demo bank.
constexpr int kDemoOriginalPapers = 6;

void say(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void checkInterrupted()
{
    if (os::quitSignal())
        throw Error(QStringLiteral("interrupted"));
}

// A tool has nobody to click a box: every box goes to stderr, is answered with Cancel (or OK) and
// makes the run fail.
class BoxesToStderr : public ui::MessageBoxes {
public:
    BoxesToStderr() : m_previous(install(this)) {}
    ~BoxesToStderr() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        std::fprintf(stderr, "makebank: %s\n", qPrintable(box.text));
        shown = true;
        return ui::offers(box.buttons, ui::Answer::Cancel) ? ui::Answer::Cancel : ui::Answer::Ok;
    }
    bool shown = false;

private:
    MessageBoxes* m_previous;
};

// Quits the office however the run ends.
struct OfficeQuit {
    ~OfficeQuit() { office::OfficeApp::instance().quit(); }
};

// A moment from the start of fromYear to the end of toYear, never in the future.
QDateTime randomDate(std::mt19937& gen, int fromYear, int toYear)
{
    const QDateTime from(QDate(fromYear, 1, 1), QTime(7, 0));
    const QDateTime to = std::min(QDateTime(QDate(toYear, 12, 31), QTime(22, 0)), QDateTime::currentDateTime());
    const qint64 span = std::max<qint64>(0, to.toSecsSinceEpoch() - from.toSecsSinceEpoch());
    return from.addSecs(std::uniform_int_distribution<qint64>(0, span)(gen));
}

// ---------------------------------------------------------------- rows

using Row = QVariantList; // the 29 columns of timu, 库编号 first

Row emptyRow(qint64 id)
{
    Row r(kTimuColumns);
    r[0] = id;
    r[5] = 1;
    return r;
}

// Inserts rows with multi-row statements: few statements to prepare, every value bound.
void insertRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows)
{
    OpenBank& bank = ProgramBank();
    QStringList quoted;
    for (const QString& c : columns)
        quoted << bank.DBCn.checkedColumn(table, c);
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(bank.DBCn.checkedTable(table), quoted.join(QLatin1Char(',')));
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    for (size_t i = 0; i < rows.size(); i += kRowsPerInsert) {
        checkInterrupted();
        const size_t n = std::min<size_t>(kRowsPerInsert, rows.size() - i);
        QString sql = head;
        QVariantList values;
        values.reserve(qsizetype(n) * columns.size());
        for (size_t k = 0; k < n; ++k) {
            sql += (k ? QStringLiteral(",") : QString()) + tuple;
            values += rows[i + k];
        }
        bank.DBCn.execute(sql, values);
    }
}

// The entries of a list table of the template, in list order.
QStringList listValues(const QString& table)
{
    OpenBank& bank = ProgramBank();
    QStringList values;
    const QString sql = QStringLiteral("select %1 from %2 order by 编号")
                            .arg(bank.DBCn.checkedColumn(table, table), bank.DBCn.checkedTable(table));
    for (const QVariant& v : bank.DBCn.column(sql))
        values << v.toString();
    if (values.isEmpty())
        throw Error(QStringLiteral("the template's list %1 is empty").arg(table));
    return values;
}

void setMarkers(const QString& name)
{
    OpenBank& bank = ProgramBank();
    bank.DBCn.execute(QStringLiteral("UPDATE tkbz SET id=? WHERE 编号=1"), {os::newGuid()});
    bank.DBCn.execute(QStringLiteral("UPDATE tkbz SET id=? WHERE 编号=2"), {name});
}

// ---------------------------------------------------------------- documents

// One question's stored documents; da may be null (no answer document).
struct QuestionDocs {
    const QByteArray* ti = nullptr;
    const QByteArray* da = nullptr;
};

// Appends the documents of questions firstId, firstId+1, ... to the question data files and writes
// their index records in one go. Both documents of a question go into one append, so they always
// share a data file, also across a roll-over.
void storeDocs(StoreKind kind, qint64 firstId, const std::vector<QuestionDocs>& docs, std::mt19937& gen)
{
    const double shift = PosShift(ProgramBank(), kind);
    std::vector<DocIndexRecord> recs(docs.size());
    QByteArray chunk;
    size_t chunkFirst = 0;
    auto flush = [&](size_t end) {
        if (chunk.isEmpty())
            return;
        const double base = double(AppendToBin(ProgramBank(), kind, chunk, true)) - 1 + shift;
        for (size_t k = chunkFirst; k < end; ++k) {
            DocIndexRecord& r = recs[k];
            r.binNo = qint16(CurBinNo(ProgramBank(), kind));
            r.tiPos += base;
            if (r.daPos > 0)
                r.daPos += base;
        }
        chunk.clear();
        chunkFirst = end;
    };
    for (size_t k = 0; k < docs.size(); ++k) {
        DocIndexRecord& r = recs[k];
        r.seed = quint8(gen() & 0xff);
        // Positions relative to the chunk (1-based) until the chunk is written.
        r.tiPos = double(chunk.size() + 1);
        r.tiLen = double(docs[k].ti->size());
        chunk += ScrambleDoc(*docs[k].ti, r.seed);
        if (docs[k].da) {
            r.daPos = double(chunk.size() + 1);
            r.daLen = double(docs[k].da->size());
            chunk += ScrambleDoc(*docs[k].da, r.seed);
        }
        if (chunk.size() >= kAppendChunk) {
            checkInterrupted();
            flush(k + 1);
        }
    }
    flush(docs.size());

    QByteArray index;
    index.reserve(qsizetype(recs.size()) * DocIndexRecord::Size);
    for (const DocIndexRecord& r : recs)
        index += r.toBytes();
    QFile cdx(CdxPath(ProgramBank(), kind));
    OpenStoreFile(cdx, QIODevice::ReadWrite);
    WriteAt(cdx, IdxRecPos(ProgramBank(), kind, firstId) - 1, index);
    cdx.close();
}

// ---------------------------------------------------------------- the two kinds of bank

void fillChapters(const std::vector<QVariantList>& rows, const QStringList& points)
{
    insertRows(QStringLiteral("章节"), {QStringLiteral("教材版本"), QStringLiteral("章"), QStringLiteral("节")}, rows);
    std::vector<QVariantList> pointRows;
    for (const QString& p : points)
        pointRows.push_back({p});
    insertRows(QStringLiteral("知识点"), {QStringLiteral("知识点")}, pointRows);
}

void insertPapers(const std::vector<QVariantList>& rows)
{
    insertRows(QStringLiteral("整卷"), {QStringLiteral("考试类型"), QStringLiteral("试题来源"), QStringLiteral("考试时间")},
               rows);
}

void insertQuestions(const std::vector<Row>& rows)
{
    OpenBank& bank = ProgramBank();
    QStringList columns = TimuFields(bank.DBCn);
    if (columns.size() != kTimuColumns)
        throw Error(QStringLiteral("the template's timu has %1 columns").arg(columns.size()));
    // Each row with its type's sort key, as the programs' writes keep it (few types: each key once).
    columns << TypeKeyColumn;
    QHash<QString, QVariant> keys;
    std::vector<Row> keyed;
    keyed.reserve(rows.size());
    for (const Row& r : rows) {
        const QString type = r[6].toString();
        auto it = keys.find(type);
        if (it == keys.end())
            it = keys.insert(type,
                             r[6].isNull() ? QVariant() : bank.DBCn.scalar(QStringLiteral("select zh_key(?)"), {r[6]}));
        keyed.push_back(r);
        keyed.back() << *it;
    }
    insertRows(QStringLiteral("timu"), columns, keyed);
}

// One big question of an assembled paper: its heading and its questions in order.
struct BigPart {
    QString name, note;
    QList<qint64> ids;
};

// An assembled paper as the paper set-up and the assembly store it: the header row (库编号 0) and
// one row per question with the attribute copies of its timu row. An id without a timu row stands
// for a question deleted from the bank after the paper was made: its copies stay empty.
void insertAssembledPaper(const QString& name, const QString& note, const QString& format, const QDateTime& time,
                          const std::vector<BigPart>& parts)
{
    OpenBank& bank = ProgramBank();
    QString names, notes;
    for (const BigPart& b : parts) {
        names += QLatin1Char('\'') + b.name;
        notes += QLatin1Char('\'') + b.note;
    }
    bank.DBCn.execute(QStringLiteral(
                          "insert into 组卷 (试卷名, 试卷说明, 命题人, 试卷类型, 出卷时间, 试卷格式, 大题号, "
                          "大题名和大题说明, 库编号) values (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                      {name, note, QStringLiteral("示例教师"), QStringLiteral("单元测试"), db::dateTimeText(time),
                       format, int(parts.size()), names + QChar(3) + notes});
    for (int big = 1; big <= int(parts.size()); ++big) {
        const BigPart& b = parts[size_t(big - 1)];
        for (int small = 1; small <= b.ids.size(); ++small) {
            const qint64 id = b.ids[small - 1];
            const QVariantList kept = bank.DBCn
                                          .rows(QStringLiteral("select 题型, 教材版本, 章, 节, 知识点, 考试类型, 难度 "
                                                               "from timu where 库编号=?"),
                                                {id})
                                          .value(0, QVariantList(7));
            QVariantList values{name, id, big, small, b.name, b.note};
            values += kept;
            bank.DBCn.execute(
                QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称, 大题说明, 题型, 教材版本, "
                               "章, 节, 知识点, 考试类型, 难度) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        }
    }
}

QList<qint64> ids(const QString& sql, const QVariantList& values)
{
    QList<qint64> out;
    for (const QVariant& v : ProgramBank().DBCn.column(sql, values))
        out << v.toLongLong();
    return out;
}

// The demo's two small papers: maths in two big questions, physics numbered Ⅰ, Ⅱ.
void makeDemoPapers()
{
    const QString pick = QStringLiteral("select 库编号 from timu where 教材版本=? and 题型=? order by 库编号 limit ?");
    const QString maths = QString::fromUtf8(demo::kMaths), physics = QString::fromUtf8(demo::kPhysics);
    const QDateTime now = QDateTime::currentDateTime();
    insertAssembledPaper(QStringLiteral("示例试卷：数学小测验"), QStringLiteral("八年级数学"), QStringLiteral("12112"),
                         now.addDays(-1),
                         {{QStringLiteral("选择题"), QStringLiteral("每题3分"), ids(pick, {maths, QStringLiteral("选择题"), 3})},
                          {QStringLiteral("解答题"), QStringLiteral("每题10分"), ids(pick, {maths, QStringLiteral("解答题"), 2})}});
    insertAssembledPaper(QStringLiteral("示例试卷：物理练习"), QStringLiteral("八年级物理"), QStringLiteral("22322"), now,
                         {{QStringLiteral("填空题"), QStringLiteral("每空2分"), ids(pick, {physics, QStringLiteral("填空题"), 2})},
                          {QStringLiteral("选择题"), QString(), ids(pick, {physics, QStringLiteral("选择题"), 2})}});
}

// The benchmarks' paper: 100 questions in four big questions of the four commonest types, spread
// over the bank. Its last question was deleted from the bank: the paper keeps the number, timu
// has no such row, and the bank never gives that number again.
void makeBenchPaper(int count)
{
    OpenBank& bank = ProgramBank();
    const QStringList types = [&] {
        QStringList t;
        for (const QVariant& v : bank.DBCn.column(
                 QStringLiteral("select 题型 from timu group by 题型 order by count(*) desc, 题型 limit 4")))
            t << v.toString();
        return t;
    }();
    const int perPart = 25;
    const int step = std::max(1, count / 1000);
    std::vector<BigPart> parts;
    for (int k = 0; k < types.size(); ++k) {
        const int n = k == types.size() - 1 ? perPart - 1 : perPart;
        parts.push_back({types[k], QStringLiteral("共%1题").arg(perPart),
                         ids(QStringLiteral("select 库编号 from timu where 题型=? and 库编号 % ? = 0 order by 库编号 limit ?"),
                             {types[k], step, n})});
    }
    if (parts.empty())
        return;
    const qint64 gone = count + 1;
    parts.back().ids.append(gone);
    if (bank.DBCn.execute(QStringLiteral("update sqlite_sequence set seq=? where name=?"),
                          {gone, QStringLiteral("timu")})
        == 0)
        bank.DBCn.execute(QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"),
                          {QStringLiteral("timu"), gone});
    insertAssembledPaper(QStringLiteral("基准试卷（100题）"), QStringLiteral("四个大题"), QStringLiteral("12112"),
                         QDateTime::currentDateTime(), parts);
}

void makeDemo(std::mt19937& gen)
{
    using namespace demo;
    QStringList markups;
    for (const Question& q : kQuestions)
        markups << QString::fromUtf8(q.question) << QString::fromUtf8(q.answer);
    QElapsedTimer timer;
    timer.start();
    const QList<makebank::MadeDoc> docs = makebank::MakeWordDocs(markups);
    office::OfficeApp::instance().quit();
    say(QStringLiteral("%1 Word documents made in %2 s").arg(docs.size()).arg(timer.elapsed() / 1000.0));

    db::Transaction t(ProgramBank().DBCn);
    setMarkers(QString::fromUtf8(kBankName));
    std::vector<QVariantList> chapters;
    QStringList points;
    for (const Section& s : kSections)
        chapters.push_back({QString::fromUtf8(s.edition), QString::fromUtf8(s.chapter), QString::fromUtf8(s.section)});
    std::set<QString> seen;
    for (const Question& q : kQuestions) {
        for (const QString& p : QString::fromUtf8(q.points).split(QStringLiteral("、")))
            if (seen.insert(p).second)
                points << p;
    }
    fillChapters(chapters, points);
    std::vector<QVariantList> papers;
    for (const demo::Paper& p : kPapers)
        papers.push_back({QString::fromUtf8(p.examType), QString::fromUtf8(p.title), QString::fromUtf8(p.year)});
    insertPapers(papers);

    std::vector<Row> rows;
    std::vector<QuestionDocs> stored;
    const QDateTime entered = QDateTime::currentDateTime();
    for (int i = 0; i < kQuestionCount; ++i) {
        const Question& q = kQuestions[i];
        Row r = emptyRow(i + 1);
        r[1] = QString::fromUtf8(q.edition);
        r[2] = QString::fromUtf8(q.chapter);
        r[3] = QString::fromUtf8(q.section);
        r[6] = QString::fromUtf8(q.type);
        r[7] = docs[2 * i].text;
        r[8] = docs[2 * i + 1].text;
        r[9] = QString::fromUtf8(q.points);
        r[11] = QString::fromUtf8(q.difficulty);
        r[15] = QStringLiteral("八年级");
        r[16] = QStringLiteral("不分科");
        if (q.paper >= 0) {
            const demo::Paper& p = kPapers[q.paper];
            r[4] = q.number;
            r[12] = QString::fromUtf8(p.year);
            r[13] = QString::fromUtf8(p.region);
            r[14] = QString::fromUtf8(p.examType);
            r[19] = QString::fromUtf8(p.title);
        } else {
            r[14] = QStringLiteral("同步练习");
        }
        r[22] = r[23] = db::dateTimeText(entered);
        rows.push_back(r);
        stored.push_back({&docs[2 * i].bytes, &docs[2 * i + 1].bytes});
    }
    insertQuestions(rows);
    makeDemoPapers();
    t.commit();
    storeDocs(StoreKind::Dat, 1, stored, gen);
}

void makeGenerated(int count, int distinctDocs, std::mt19937& gen)
{
    using namespace makebank;
    const std::vector<Edition> editions = Editions();

    // The distinct documents: questions of various chapters and types, and their answers.
    QStringList markups;
    for (int d = 0; d < distinctDocs; ++d) {
        const Chapter& c = editions[0].chapters[size_t(d) % editions[0].chapters.size()];
        const GeneratedQuestion q = GenerateQuestion(c, d % int(c.sections.size()), gen);
        markups << q.question << q.answer;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<MadeDoc> docs = MakeWordDocs(markups);
    office::OfficeApp::instance().quit();
    say(QStringLiteral("%1 Word documents made in %2 s").arg(docs.size()).arg(timer.elapsed() / 1000.0));

    timer.restart();
    db::Transaction t(ProgramBank().DBCn);
    setMarkers(QStringLiteral("基准题库（%1题）").arg(count));
    std::vector<QVariantList> chapters;
    QStringList points;
    for (const Edition& e : editions) {
        for (const Chapter& c : e.chapters) {
            for (const QString& s : c.sections)
                chapters.push_back({e.name, c.name, s});
            if (&e == &editions.front())
                points += c.points;
        }
    }
    fillChapters(chapters, points);
    const std::vector<SourcePaper> papers = SourcePapers(std::max(1, count * 7 / 10 / kQuestionsPerPaper), gen);
    std::vector<QVariantList> paperRows;
    for (const SourcePaper& p : papers)
        paperRows.push_back({p.examType, p.title, p.year});
    insertPapers(paperRows);

    const QStringList difficulties = listValues(QStringLiteral("难度"));
    const QStringList attributes = listValues(QStringLiteral("试题属性"));

    std::vector<int> nextNumber(papers.size(), 1);
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    std::vector<QuestionDocs> stored;
    stored.reserve(size_t(count));
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
    for (int i = 0; i < count; ++i) {
        const Edition& e = editions[size_t(pick(int(editions.size())))];
        const Chapter& c = e.chapters[size_t(pick(int(e.chapters.size())))];
        const int s = pick(int(c.sections.size()));
        const GeneratedQuestion q = GenerateQuestion(c, s, gen);
        Row r = emptyRow(i + 1);
        r[1] = e.name;
        r[2] = c.name;
        r[3] = c.sections[s];
        r[6] = q.type;
        r[7] = MarkupText(q.question);
        r[8] = MarkupText(q.answer);
        QString point = c.points[s];
        if (pick(4) == 0) // a second point of the chapter
            point += QStringLiteral("、") + c.points[(s + 1 + pick(int(c.points.size()) - 1)) % c.points.size()];
        r[9] = point;
        r[11] = difficulties[pick(int(difficulties.size()))];
        r[15] = c.grade;
        r[16] = QStringLiteral("不分科");
        if (pick(10) < 7) {
            const size_t p = size_t(pick(int(papers.size())));
            r[4] = nextNumber[p]++;
            r[12] = papers[p].year;
            r[13] = papers[p].region;
            r[14] = papers[p].examType;
            r[19] = papers[p].title;
        } else {
            r[14] = QStringLiteral("同步练习");
        }
        if (pick(10) < 3) {
            r[17] = db::dateTimeText(randomDate(gen, 2024, 2026));
            r[18] = 1 + pick(12);
        }
        const QDateTime entered = randomDate(gen, 2018, 2026);
        r[22] = db::dateTimeText(entered);
        r[23] = db::dateTimeText(pick(3) ? entered : entered.addDays(1 + pick(300)));
        r[25] = attributes[pick(int(attributes.size()))];
        rows.push_back(r);
        // Every tenth question has no answer document: its answer is the row's text.
        const int d = i % distinctDocs;
        stored.push_back({&docs[2 * d].bytes, i % 10 == 9 ? nullptr : &docs[2 * d + 1].bytes});
    }
    insertQuestions(rows);
    makeBenchPaper(count);
    t.commit();
    say(QStringLiteral("%1 rows written in %2 s").arg(count).arg(timer.elapsed() / 1000.0));
    timer.restart();
    storeDocs(StoreKind::Dat, 1, stored, gen);
    say(QStringLiteral("%1 questions' documents stored in %2 s").arg(count).arg(timer.elapsed() / 1000.0));
}

// ---------------------------------------------------------------- original papers

// Distinct whole papers for table sjk: several pages of questions with a table, and their answers.
constexpr int kDistinctOriginalPapers = 4;

// n original papers whose documents repeat a few distinct ones round-robin. Their attributes vary:
// both namings of the junior grades with terms, several exam types and years, some empty or Null.
// Every tenth paper has no answer document: its answer is the row's text.
void makeOriginalPapers(int n, std::mt19937& gen)
{
    OpenBank& bank = ProgramBank();
    using namespace makebank;
    if (n <= 0)
        return;
    const std::vector<Edition> editions = Editions();
    QStringList markups;
    for (int d = 0; d < kDistinctOriginalPapers; ++d) {
        QString question = QStringLiteral("原始试卷%1\n（满分100分，考试时间90分钟）").arg(d + 1);
        QString answer = QStringLiteral("原始试卷%1 参考答案").arg(d + 1);
        const Chapter& c = editions[0].chapters[size_t(d) % editions[0].chapters.size()];
        for (int k = 1; k <= 40; ++k) {
            const GeneratedQuestion q = GenerateQuestion(c, k % int(c.sections.size()), gen);
            question += QStringLiteral("\n%1．").arg(k) + q.question;
            answer += QStringLiteral("\n%1．").arg(k) + q.answer;
            if (k == 20)
                question += QStringLiteral("\n|题号|一|二|三|总分|\n|得分| | | | |");
        }
        markups << question << answer;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<makebank::MadeDoc> docs = MakeWordDocs(markups);
    office::OfficeApp::instance().quit();
    say(QStringLiteral("%1 paper documents made in %2 s").arg(docs.size()).arg(timer.elapsed() / 1000.0));

    const QStringList grades = {QStringLiteral("初一第一学期"), QStringLiteral("七年级第二学期"), QStringLiteral("初二第一学期"),
                                QStringLiteral("八年级第二学期"), QStringLiteral("初三第一学期"), QStringLiteral("九年级第二学期"),
                                QStringLiteral("初二"), QStringLiteral("八年级")};
    const QStringList types = listValues(QStringLiteral("考试类型"));
    std::vector<Row> rows;
    std::vector<QuestionDocs> stored;
    const qint64 first = bank.DBCn.scalar(QStringLiteral("select coalesce(max(库编号), 0) + 1 from sjk")).toLongLong();
    for (int i = 0; i < n; ++i) {
        const int d = i % kDistinctOriginalPapers;
        Row r = emptyRow(first + i);
        const int g = i % 11;
        r[15] = g < grades.size() ? QVariant(grades[g]) : g == 8 ? QVariant(QString()) : QVariant();
        const int t = i % (types.size() + 2);
        r[14] = t < types.size() ? QVariant(types[t]) : t == types.size() ? QVariant(QString()) : QVariant();
        const int y = i % 9;
        r[12] = y < 7 ? QVariant(QString::number(2019 + y)) : y == 7 ? QVariant(QString()) : QVariant();
        r[13] = QStringLiteral("示例地区");
        r[16] = QStringLiteral("不分科");
        r[19] = QStringLiteral("原始试卷%1").arg(i + 1);
        r[7] = docs[2 * d].text;
        r[8] = docs[2 * d + 1].text;
        r[22] = r[23] = db::dateTimeText(randomDate(gen, 2019, 2026));
        rows.push_back(r);
        stored.push_back({&docs[2 * d].bytes, i % 10 == 9 ? nullptr : &docs[2 * d + 1].bytes});
    }
    {
        db::Transaction t(bank.DBCn);
        insertRows(QStringLiteral("sjk"), bank.DBCn.columns(QStringLiteral("sjk")), rows);
        t.commit();
    }
    storeDocs(StoreKind::Sjk, first, stored, gen);
    say(QStringLiteral("%1 original papers stored").arg(n));
}

// ---------------------------------------------------------------- files

const QStringList kFirstStoreFiles = {QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"), QStringLiteral("sjk.cdx"),
                                      QStringLiteral("sjk1.bin")};

// Moves the finished bank from the staging folder into place: content files first, the bank
// file last, so that a bank file in place always has its content.
void moveIntoPlace(const QString& staging, const QString& dir, const QString& fileName)
{
    QStringList names = QDir(staging).entryList({QStringLiteral("*.cdx"), QStringLiteral("*.bin")}, QDir::Files);
    names << fileName;
    QStringList moved;
    for (const QString& name : names) {
        if (!QFile::rename(staging + QLatin1Char('/') + name, dir + QLatin1Char('/') + name)) {
            for (const QString& m : moved)
                QFile::rename(dir + QLatin1Char('/') + m, staging + QLatin1Char('/') + m);
            throw Error(QStringLiteral("cannot move %1 into %2").arg(name, dir));
        }
        moved << name;
    }
}

void makeBank(const QString& out, bool demoBank, int count, int distinctDocs, int paperCount)
{
    const QFileInfo info(out);
    const QString dir = info.absolutePath();
    if (info.exists())
        throw Error(QStringLiteral("%1 already exists").arg(info.absoluteFilePath()));
    for (const QString& name : kFirstStoreFiles)
        if (QFileInfo::exists(dir + QLatin1Char('/') + name))
            throw Error(QStringLiteral("%1 already holds a bank's content files").arg(dir));
    if (!QDir().mkpath(dir))
        throw Error(QStringLiteral("cannot create %1").arg(dir));

    // Built beside the target, so that moving it into place is a rename.
    QTemporaryDir staging(dir + QStringLiteral("/.makebank-XXXXXX"));
    if (!staging.isValid())
        throw Error(QStringLiteral("cannot create a work folder in %1").arg(dir));
    const QString file = staging.filePath(info.fileName());
    const QString templ = os::appDir() + QStringLiteral("MYTK.dll");
    if (!QFile::copy(templ, file))
        throw Error(QStringLiteral("cannot copy the template %1").arg(templ));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    CreateStoreFiles(staging.path(), quint8(demo::kSubjectId));

    OpenBank& bank = ProgramBank();
    bank.DBPath = file;
    bank.BankOpen = true;
    struct CloseBank {
        ~CloseBank()
        {
            CloseDB(ProgramBank());
            bank.BankOpen = false;
        }
        OpenBank& bank;
    } closeBank{bank};
    if (const BankOpenResult opened = TestTk(ProgramBank()); !opened.opened)
        throw Error(QStringLiteral("the new bank does not open: ") + opened.message);
    std::mt19937 gen(kGeneratorSeed);
    if (demoBank)
        makeDemo(gen);
    else
        makeGenerated(count, distinctDocs, gen);
    makeOriginalPapers(demoBank ? kDemoOriginalPapers : paperCount, gen);
    // A filled bank starts with the planner's statistics: a chapter and type filter then reads by
    // the index that narrows it most.
    bank.DBCn.analyze();
    CloseDB(ProgramBank()); // gives the bank's lock back before the bank leaves the staging folder
    moveIntoPlace(staging.path(), dir, info.fileName());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("makebank"));
    os::quitOnSignals();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a question bank with Word documents for trying the programs "
                                                    "(--demo) or for the benchmarks."));
    parser.addHelpOption();
    const QCommandLineOption countOpt(QStringLiteral("count"), QStringLiteral("Number of questions (default 100000)."),
                                      QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption docsOpt(QStringLiteral("docs"),
                                     QStringLiteral("Distinct question documents, each with its answer (default 20)."),
                                     QStringLiteral("D"), QStringLiteral("20"));
    const QCommandLineOption papersOpt(QStringLiteral("papers"),
                                       QStringLiteral("Original papers with documents (default 0; the demo has 6)."),
                                       QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("The hand-written demo bank."));
    parser.addOption(countOpt);
    parser.addOption(docsOpt);
    parser.addOption(demoOpt);
    parser.addOption(papersOpt);
    parser.addPositionalArgument(QStringLiteral("OUT.TDB"), QStringLiteral("The bank file to make."));
    parser.process(app);

    bool okCount = false, okDocs = false, okPapers = false;
    const int paperCount = parser.value(papersOpt).toInt(&okPapers);
    const int count = parser.value(countOpt).toInt(&okCount);
    const int docs = parser.value(docsOpt).toInt(&okDocs);
    if (parser.positionalArguments().size() != 1 || !okCount || count < 1 || !okDocs || docs < 1 || !okPapers
        || paperCount < 0) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    BoxesToStderr boxes;
    office::OfficeApp::instance().setHeadless(true); // documents only, never a window
    int rc = 0;
    {
        OfficeQuit officeQuit;
        try {
            QElapsedTimer timer;
            timer.start();
            makeBank(parser.positionalArguments().first(), parser.isSet(demoOpt), count, docs, paperCount);
            say(QStringLiteral("bank made in %1 s").arg(timer.elapsed() / 1000.0));
        } catch (const std::exception& e) {
            const Error* err = dynamic_cast<const Error*>(&e);
            std::fprintf(stderr, "makebank: %s\n", err ? qPrintable(err->text()) : e.what());
            rc = 1;
        }
    }
    if (rc == 0 && boxes.shown)
        rc = 1;
    return rc;
}

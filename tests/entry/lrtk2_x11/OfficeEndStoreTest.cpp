// The office ending while 录入题目 stores: at each step of a row's store during 全部入库 and 录入题库, every
// box answered with its default. No question goes into the bank empty or twice, every stored question has
// its own documents, and one end gives one sentence, whose way back (分析文档, then 全部入库) stores the rows
// not stored. 手动录入新题 comes back from an end with its panes.
#include "entry/lrtk_x11/EntryWindow.h"

#include "entry/LRTKStore.h"
#include "platform/office/OfficeApp.h"
#include "support/AtPoints.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/StoreDoc.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <csignal>

using namespace quor;
using namespace quor::entry;
using namespace quor::entry::testing;
using ui::Buttons;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// A batch stopped by an end: nothing was edited, the paper was opened again or went with the office.
const QString kBatchEndReopened = office::kOfficeGoneText + QStringLiteral("，") + kPaperReopenedTail;
const QString kBatchEndClosed = office::kOfficeGoneText + QStringLiteral("，") + kPaperClosedTail;

// Each box answered with its first button (确定, 是: the error box's 重试) once the event loop ran, as
// under a modal box, where the office's end is heard when it came.
class DefaultAnswers : public ui::MessageBoxes {
public:
    DefaultAnswers() : m_previous(ui::MessageBoxes::install(this)) {}
    ~DefaultAnswers() override { ui::MessageBoxes::install(m_previous); }
    DefaultAnswers(const DefaultAnswers&) = delete;
    DefaultAnswers& operator=(const DefaultAnswers&) = delete;

    Answer show(const ui::MessageBox& box) override
    {
        texts.append(box.text);
        // A retry that never ends fails the test rather than hanging it.
        if (texts.size() > 20)
            throw ui::UnexpectedMessageBox(box, QStringLiteral("too many boxes"));
        ++open;
        deepest = std::max(deepest, open);
        if (whileShown)
            whileShown(box);
        QApplication::processEvents();
        --open;
        return box.buttons == Buttons::Ok || box.buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }

    QStringList texts;
    int deepest = 0; // the most boxes open at once
    // Runs while the box is open, before the event loop turns.
    std::function<void(const ui::MessageBox&)> whileShown;

private:
    ui::MessageBoxes* m_previous;
    int open = 0;
};

// Ends the office's process group and waits until calls find it gone, without turning the event loop.
void endOffice()
{
    office::OfficeApp& app = office::OfficeApp::instance();
    ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
    QElapsedTimer t;
    t.start();
    while (app.answers() && t.elapsed() < 60'000)
        QThread::msleep(10);
    ASSERT_FALSE(app.answers());
}

// Where a row's store meets the office's end.
struct EndAt {
    const char* name;
    const char* step; // the step of TestPoint::EntryStore
    bool failsToo;    // a fault of its own there as well: the error box, answered 是 (retry)
    bool rowStored;   // the row's documents were read before the end
};

// 录入题库 stores the panes as they are; 全部入库 cuts the row into them first.
const EndAt kStoreEnds[] = {
    {"BeforeTheDocumentsAreRead", "read", false, false},
    {"BetweenQuestionAndAnswer", "between", false, false},
    {"AfterBothAreRead", "after", false, true},
    {"AtAFaultRetried", "read", true, false},
};
const EndAt kCutEnd[] = {{"BeforeTheCut", "cut", false, false}};

const char* const kQuestions[] = {"甲题正文", "乙题正文", "丙题正文", "丁题正文", "戊题正文"};
const char* const kAnswers[] = {"A", "B", "C", "D", "A"};

class OfficeEndStore : public EntryWindowTest, public ::testing::WithParamInterface<EndAt> {
protected:
    void TearDown() override
    {
        InstallTestPointHandler(nullptr);
        EntryWindowTest::TearDown();
    }

    // The office ends when row's store reaches the case's step the first time.
    void endAt(int row)
    {
        const EndAt c = GetParam();
        InstallTestPointHandler([this, row, c](TestPoint p, const QString& step, int r) {
            if (p != TestPoint::EntryStore || ended || r != row || step != QLatin1String(c.step))
                return;
            ended = true;
            endOffice();
            if (c.failsToo)
                throw Error(QStringLiteral("测试中的写入故障"));
        });
    }

    // Rows with a 库编号 are in the bank once each, with their own documents; the others have none.
    void expectRowsStored(FormLRTK& w, qint64 before, const QList<int>& stored)
    {
        for (int row = 1; row <= 5; ++row) {
            SCOPED_TRACE(row);
            const qint64 id = GetMFGTiHao(*w.MSFlexGrid1, row);
            EXPECT_EQ(id != 0, stored.contains(row));
            if (id == 0)
                continue;
            EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), QString::fromUtf8(kQuestions[row - 1]));
            EXPECT_EQ(test::storedText(id, QStringLiteral("da")), QString::fromUtf8(kAnswers[row - 1]));
            EXPECT_FALSE(ProgramBank()
                             .DBCn.scalar("select 题目文本 from timu where 库编号=?", {id})
                             .toString()
                             .trimmed()
                             .isEmpty());
        }
        EXPECT_EQ(questionCount(), before + stored.size());
    }

    // Runs command (a store by the window) with the office ending at row's step, each box answered with its
    // default; expects the error box of the case's own fault, if any, then told: the end's one sentence.
    void runAcrossTheEnd(int row, const std::function<void()>& command, DefaultAnswers& boxes, const QString& told)
    {
        const EndAt c = GetParam();
        endAt(row);
        QObject probe;
        int ends = 0;
        office::OfficeApp::instance().onEnded(&probe, [&] { ++ends; });
        command();
        // Told to every window: a listener after theirs heard it.
        ASSERT_TRUE(waitFor([&] { return ends >= 1; }, 120'000));
        ASSERT_TRUE(waitFor([] { return office::OfficeApp::instance().answers(); }, 120'000));
        ASSERT_TRUE(ended);
        QStringList want;
        if (c.failsToo) {
            EXPECT_TRUE(boxes.texts.value(0).contains(QStringLiteral("测试中的写入故障")));
            want << boxes.texts.value(0);
        }
        want << told;
        EXPECT_EQ(boxes.texts.join(" | ").toStdString(), want.join(" | ").toStdString());
    }

    bool ended = false;
};

class OfficeEndInTheBatch : public OfficeEndStore {};
class OfficeEndInOneStore : public OfficeEndStore {};

} // namespace

// 全部入库 with the office ending in row 3: the batch stops there, rows 1 and 2 (and 3 when its documents
// were read before the end) stored; one box: the end's sentence above the rows not stored.
TEST_P(OfficeEndInTheBatch, StopsAtTheRowInProgress)
{
    const EndAt c = GetParam();
    FormLRTK& w = handOver(kFive);
    const qint64 before = questionCount();
    DefaultAnswers boxes;
    runAcrossTheEnd(
        3, [&] { w.Command4_Click(); }, boxes,
        kBatchEndReopened + "\n" + kNotStoredHead
            + (c.rowStored ? QStringLiteral("\n第 4 行\n第 5 行") : QStringLiteral("\n第 3 行\n第 4 行\n第 5 行")));
    expectRowsStored(w, before, c.rowStored ? QList<int>{1, 2, 3} : QList<int>{1, 2});
    EXPECT_TRUE(w.hwndLRTi->hasDocument() && w.hwndLRDa->hasDocument());
}

// 录入题库 of row 1 with the office ending in its store: stored only when its documents were read before;
// the window's one sentence says the end. 录入题库 again from the new office's empty panes is refused.
TEST_P(OfficeEndInOneStore, StoresNothingItDidNotRead)
{
    const EndAt c = GetParam();
    FormLRTK& w = handOver(kFive);
    const qint64 before = questionCount();
    DefaultAnswers boxes;
    runAcrossTheEnd(
        1, [&] { w.Command1_Click(); }, boxes, kBatchEndReopened);
    expectRowsStored(w, before, c.rowStored ? QList<int>{1} : QList<int>{});
    ASSERT_TRUE(w.hwndLRTi->hasDocument());
    if (c.rowStored) {
        // Shown again from the bank.
        EXPECT_EQ(paneText(w.hwndLRTi), QStringLiteral("甲题正文"));
        return;
    }
    // A row cut from the paper has nothing to show until it is analysed again: no store from those panes.
    boxes.texts.clear();
    w.Command1_Click();
    EXPECT_EQ(boxes.texts.join(" | "), kEmptyQuestionText);
    expectRowsStored(w, before, {});
}

const auto kName = [](const auto& p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(Steps, OfficeEndInTheBatch, ::testing::ValuesIn(kStoreEnds), kName);
INSTANTIATE_TEST_SUITE_P(Cut, OfficeEndInTheBatch, ::testing::ValuesIn(kCutEnd), kName);
INSTANTIATE_TEST_SUITE_P(Steps, OfficeEndInOneStore, ::testing::ValuesIn(kStoreEnds), kName);

// 手动录入新题 open at an office's end, or opened and closed before it and opened again: its panes are in
// the new office, and a question typed into them is the one stored.
TEST_F(EntryWindowTest, HandEntryComesBackFromAnOfficeEndWithItsPanes)
{
    office::OfficeApp& app = office::OfficeApp::instance();
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "opened and closed" : "open");
        FormLRTK::showWindow(ProgramBank());
        FormLRTK& w = *FormLRTK::existing();
        ASSERT_TRUE(waitFor([&] { return w.hwndLRTi && w.hwndLRTi->hasDocument() && w.hwndLRDa->hasDocument(); }));
        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        DefaultAnswers boxes;
        if (closed) {
            w.close();
            ASSERT_FALSE(w.isVisible());
        }
        endOffice();
        ASSERT_TRUE(waitFor([&] { return ends >= 1; }, 120'000));
        if (closed)
            FormLRTK::showWindow(ProgramBank());
        ASSERT_TRUE(waitFor([&] { return w.hwndLRTi->hasDocument() && w.hwndLRDa->hasDocument(); }, 120'000));

        w.hwndLRTi->document().setText(QStringLiteral("手写的新题"));
        w.hwndLRDa->document().setText(QStringLiteral("手写的答案"));
        const qint64 before = questionCount();
        boxes.texts.clear();
        w.Command1_Click();
        EXPECT_EQ(boxes.texts.join(" | "), QString());
        const qint64 id = GetMFGTiHao(*w.MSFlexGrid1, w.CurTiMuRow);
        ASSERT_GT(id, 0);
        EXPECT_EQ(questionCount(), before + 1);
        EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), QStringLiteral("手写的新题"));
        EXPECT_EQ(test::storedText(id, QStringLiteral("da")), QStringLiteral("手写的答案"));
        w.close();
    }
}

namespace {

// Counts the office's ends as every window has heard them (a listener after theirs).
class EndCount {
public:
    EndCount()
    {
        office::OfficeApp::instance().onEnded(&m_probe, [this] { ++m_ends; });
    }
    int count() const { return m_ends; }
    // Waits for the n-th end, then for the new office, the entry panes and the paper opened again in it
    // (none when import is null).
    void waitForEnd(int n, FormLRTK& w, FormDRSJ* import)
    {
        ASSERT_TRUE(waitFor([&] { return m_ends >= n; }, 120'000));
        ASSERT_TRUE(waitFor(
            [&] {
                return office::OfficeApp::instance().answers() && w.hwndLRTi->hasDocument() && w.hwndLRDa->hasDocument()
                    && (!import || import->pane().hasDocument());
            },
            120'000));
    }

private:
    QObject m_probe;
    int m_ends = 0;
};

// Ends the office when the batch reaches row 2's cut, the first time while the guard lives.
auto endAtRow2(bool& ended)
{
    ended = false;
    InstallTestPointHandler([&ended](TestPoint p, const QString& step, int row) {
        if (p == TestPoint::EntryStore && !ended && row == 2 && step == QLatin1String("cut")) {
            ended = true;
            endOffice();
        }
    });
    return qScopeGuard([] { InstallTestPointHandler(nullptr); });
}

// Each of the five rows holds its own question, with its own documents, each a question of its own.
void expectEachQuestionOnce(const FormLRTK& w)
{
    QSet<qint64> ids;
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        const qint64 id = GetMFGTiHao(*w.MSFlexGrid1, row);
        ASSERT_GT(id, 0);
        ids.insert(id);
        EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), QString::fromUtf8(kQuestions[row - 1]));
        EXPECT_EQ(test::storedText(id, QStringLiteral("da")), QString::fromUtf8(kAnswers[row - 1]));
    }
    EXPECT_EQ(ids.size(), 5);
}

} // namespace

// 全部入库 with the office ending at row 2's cut, row 4 stored alone before: the box's own way back
// (分析文档, then 全部入库, which takes the rows again from the new analysis) stores the rows not stored,
// also across a second end at the same row; the rows listed as not stored are the rows not in the bank.
// In the end every question is in the bank once, with its own documents.
TEST_F(EntryWindowTest, TheWayBackFromAnEndInTheBatchStoresEachRowOnce)
{
    FormLRTK& w = handOver(kFive);
    const qint64 before = questionCount();
    DefaultAnswers boxes;
    w.CurTiMuRow = 4;
    w.SetMFGPic(4);
    w.meShowDoc(4);
    w.Command1_Click();
    ASSERT_EQ(boxes.texts, QStringList());
    const qint64 fourth = GetMFGTiHao(*w.MSFlexGrid1, 4);
    ASSERT_GT(fourth, 0);

    bool ended = false;
    const auto hook = endAtRow2(ended);
    EndCount ends;
    const QString notStored = kBatchEndReopened + "\n" + kNotStoredHead + QStringLiteral("\n第 2 行\n第 3 行\n第 5 行");
    // The first end: row 1 stored, row 4 in the bank and not listed.
    w.Command4_Click();
    ends.waitForEnd(1, w, importWindow);
    EXPECT_EQ(boxes.texts.join(" | ").toStdString(), notStored.toStdString());
    EXPECT_EQ(questionCount(), before + 2);

    // The way back, with the office ending again at row 2: row 1 is its question again, row 4 is not
    // listed though not cut yet.
    ASSERT_TRUE(importWindow->mFX_Click());
    boxes.texts.clear();
    ended = false;
    w.Command4_Click();
    ends.waitForEnd(2, w, importWindow);
    EXPECT_EQ(boxes.texts.join(" | ").toStdString(), (kRetakeReopenedQuestion + " | " + notStored).toStdString());
    EXPECT_EQ(questionCount(), before + 2);

    // Followed once more, without an end.
    ASSERT_TRUE(importWindow->mFX_Click());
    boxes.texts.clear();
    ended = true;
    w.Command4_Click();
    EXPECT_EQ(boxes.texts.join(" | ").toStdString(),
              (kRetakeReopenedQuestion + " | " + kAllStoredText
               + QStringLiteral("\n新录入 3 题，更新题库中已有的 2 题。"))
                  .toStdString());
    EXPECT_EQ(questionCount(), before + 5);
    EXPECT_EQ(GetMFGTiHao(*w.MSFlexGrid1, 4), fourth);
    expectEachQuestionOnce(w);
}

// The import window closed, its paper left open in the office, then 全部入库 across an end, which closes
// the paper: the sentence's way back (the paper opened again in a new import window, which analyses it,
// then 全部入库, or 录入题目 and 全部入库) stores the rows not stored, each question once.
namespace {

struct WayBack {
    const char* name;
    bool handOverAgain; // 录入题目 before 全部入库
};

class PaperClosedBeforeAnEnd : public EntryWindowTest, public ::testing::WithParamInterface<WayBack> {};

} // namespace

TEST_P(PaperClosedBeforeAnEnd, TheWayBackStoresEachRowOnce)
{
    const WayBack c = GetParam();
    FormLRTK& w = handOver(kFive);
    const qint64 before = questionCount();
    DefaultAnswers boxes;
    importWindow->close();
    ASSERT_TRUE(waitFor([] { return FormDRSJ::current() == nullptr; }));
    importWindow = nullptr;
    ASSERT_TRUE(w.isVisible());
    bool ended = false;
    const auto hook = endAtRow2(ended);
    EndCount ends;
    w.Command4_Click();
    ends.waitForEnd(1, w, nullptr);
    EXPECT_EQ(boxes.texts.join(" | ").toStdString(),
              (kBatchEndClosed + "\n" + kNotStoredHead + QStringLiteral("\n第 2 行\n第 3 行\n第 4 行\n第 5 行"))
                  .toStdString());
    EXPECT_EQ(questionCount(), before + 1);

    // 自动录入新题, 打开文档 of the same file.
    boxes.texts.clear();
    importWindow = new FormDRSJ(ProgramBank());
    importWindow->show();
    ASSERT_TRUE(waitFor([&] { return importWindow->pane().hasDocument(); }));
    {
        ScriptedFileChooser chooser{dir.filePath("p.doc")};
        importWindow->mOpen_Click();
    }
    ASSERT_EQ(TiMuFX().TiMuFXCount(), 5);
    if (c.handOverAgain)
        importWindow->mKsLr_Click();
    w.Command4_Click();
    const QString done = kAllStoredText + QStringLiteral("\n新录入 4 题，更新题库中已有的 1 题。");
    EXPECT_EQ(boxes.texts.join(" | ").toStdString(),
              ((c.handOverAgain ? kNotStoredQuestion : kRetakeReopenedQuestion) + " | " + done).toStdString());
    EXPECT_EQ(questionCount(), before + 5);
    expectEachQuestionOnce(w);
}

INSTANTIATE_TEST_SUITE_P(Ways, PaperClosedBeforeAnEnd,
                         ::testing::Values(WayBack{"StoreAll", false}, WayBack{"HandOverAgain", true}), kName);

// The office ending under 全部入库's message that every row was stored: no box comes over that message,
// and none after it names a row as not stored.
TEST_F(EntryWindowTest, AnEndAfterTheBatchLeavesItsMessageUncovered)
{
    FormLRTK& w = handOver(kFive);
    const QString done = kAllStoredText + QStringLiteral("\n新录入 5 题。");
    DefaultAnswers boxes;
    EndCount ends;
    boxes.whileShown = [&](const ui::MessageBox& box) {
        if (box.text != done)
            return;
        endOffice();
        // Heard by the window while its message is open.
        EXPECT_TRUE(waitFor([&] { return ends.count() >= 1; }, 120'000));
    };
    w.Command4_Click();
    ends.waitForEnd(1, w, importWindow);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts[0].toStdString(), done.toStdString());
    EXPECT_EQ(boxes.deepest, 1) << boxes.texts.join(" | ").toStdString();
    for (const QString& text : boxes.texts)
        EXPECT_FALSE(text.contains(kNotStoredHead)) << text.toStdString();
}

// Storing the entry window's rows: one row all or nothing, and "全部入库" over imported, stored and
// hand-typed rows.
#include "EntryFixture.h"

#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/WorkFolders.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/FileBytes.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/MessageBoxes.h"
#include "support/OfficeSpin.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <memory>

using namespace quor;
using test::ProgramBank;
using test::Slots;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

QVariantList rowOf(qint64 id)
{
    const QList<QVariantList> rows = ProgramBank().DBCn.rows(QStringLiteral("select * from timu where 库编号=?"), {id});
    return rows.isEmpty() ? QVariantList() : rows.front();
}

qint64 questionCount()
{
    return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toLongLong();
}

class Store : public test::EntryFixture {
protected:
    void TearDown() override
    {
        FileFault = nullptr;
        EntryFixture::TearDown();
    }
    // The panes show the row as the window shows it.
    void show(int row)
    {
        ASSERT_TRUE(entry::meShowDoc(ProgramBank(), st.panes, grid, row, st.source, st.fetch));
        entry::noteCut(st, row);
        st.shown = entry::PaneMark::of(st.panes, row);
    }
    // The import document analysed again and the rows taken from the new analysis.
    void reanalyse()
    {
        split::SplitOptions o;
        o.mode = 2;
        list.assign(split::FenXiDOC(split::paragraphTexts(source.text()), o).items, entry::sourceNow(source));
        entry::takeAnalysis(st, source, list);
    }
};

} // namespace

TEST_F(Store, ARowHoldsExactlyTheGridsValuesAndASecondStoreUpdatesIt)
{
    const int row = addRow({});
    grid.setTextMatrix(row, colEdition, QStringLiteral("人教版"));
    grid.setTextMatrix(row, colChapter, QStringLiteral("第一章"));
    grid.setTextMatrix(row, colQuestionNo, QStringLiteral("12．"));
    grid.setTextMatrix(row, colQuestionCount, QStringLiteral("第一"));
    grid.setTextMatrix(row, colType, QStringLiteral("选择题"));
    grid.setTextMatrix(row, colLastUse, QStringLiteral("2024年5月6日"));
    grid.setTextMatrix(row, colUseCount, QStringLiteral("3次"));
    grid.setTextMatrix(row, colQuestionText, QStringLiteral("格中的旧文本"));
    grid.setTextMatrix(row, colCustom4, QStringLiteral("5")); // an import slot, never a field
    st.panes.ti.setText(QStringLiteral("手写的题目"));
    st.panes.da.setText(QStringLiteral("手写的答案"));
    const QVariantList defaults = rowOf(bank.addRow(QStringLiteral("timu")));

    const entry::StoredTexts texts = entry::storeRowFromPanes(ProgramBank(), st.panes, grid, row);
    const qint64 id = entry::GetMFGTiHao(grid, row);
    ASSERT_GT(id, 0);
    const QVariantList v = rowOf(id);
    ASSERT_EQ(v.size(), defaults.size());
    EXPECT_EQ(v[colEdition].toString(), QStringLiteral("人教版"));
    EXPECT_EQ(v[colChapter].toString(), QStringLiteral("第一章"));
    EXPECT_EQ(v[colQuestionNo].toDouble(), 12);
    EXPECT_EQ(v[colQuestionCount].toDouble(), 0);
    EXPECT_EQ(v[colType].toString(), QStringLiteral("选择题"));
    EXPECT_EQ(v[colLastUse].toString(), QStringLiteral("2024-05-06 00:00:00"));
    EXPECT_EQ(v[colUseCount].toDouble(), 3);
    EXPECT_EQ(v[colQuestionText].toString(), texts.ti);
    EXPECT_EQ(v[colAnswerText].toString(), texts.da);
    EXPECT_EQ(texts.ti.trimmed(), QStringLiteral("手写的题目"));
    EXPECT_EQ(v[colEntered].toString(), grid.textMatrix(row, colEntered));
    EXPECT_EQ(v[colUpdated].toString(), grid.textMatrix(row, colEntered));
    EXPECT_FALSE(v[colEntered].toString().isEmpty());
    EXPECT_EQ(grid.textMatrix(row, colQuestionText), texts.ti);
    for (int f : {int(colDifficulty), int(colRegion), int(colCustom4)})
        EXPECT_EQ(v[f], defaults[f]) << f; // defaults kept, field 28 untouched
    EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), QStringLiteral("手写的题目"));
    EXPECT_EQ(test::storedText(id, QStringLiteral("da")), QStringLiteral("手写的答案"));

    // Again: the same question; a text that is no date leaves field 17 as it was.
    const qint64 before = questionCount();
    grid.setTextMatrix(row, colLastUse, QStringLiteral("不是日期"));
    grid.setTextMatrix(row, colChapter, QStringLiteral("第二章"));
    st.panes.ti.setText(QStringLiteral("改过的题目"));
    entry::storeRowFromPanes(ProgramBank(), st.panes, grid, row);
    EXPECT_EQ(questionCount(), before);
    EXPECT_EQ(entry::GetMFGTiHao(grid, row), id);
    const QVariantList w = rowOf(id);
    EXPECT_EQ(w[colChapter].toString(), QStringLiteral("第二章"));
    EXPECT_EQ(w[colLastUse].toString(), QStringLiteral("2024-05-06 00:00:00"));
    EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), QStringLiteral("改过的题目"));
}

TEST_F(Store, ABatchKeepsEachRowsOwnContent)
{
    makeSource(QStringLiteral("1．第一题\r2．第二题\r答案：A\r答案：B"));
    const int first = addRow({1, 1, 3, 3, 2, 3});
    const int second = addRow({2, 2, 4, 4, 2, 3});
    const int typed = addRow({});
    grid.setTextMatrix(typed, colEdition, QStringLiteral("人教版"));

    // The first row is shown, edited and stored alone.
    show(first);
    st.panes.ti.setText(QStringLiteral("改过的第一题"));
    ASSERT_TRUE(entry::LuRuTiMu(ProgramBank(), st, first, true));
    const qint64 firstId = entry::GetMFGTiHao(grid, first);
    // The hand-typed row is shown empty, then typed into.
    show(typed);
    EXPECT_EQ(textOf(st.panes.ti), QString());
    st.panes.ti.setText(QStringLiteral("手写题"));
    st.panes.da.setText(QStringLiteral("手写答案"));

    QList<int> marked;
    st.markRow = [&](int r) { marked.append(r); };
    ScriptedMessageBoxes boxes;
    const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(result.stored, 3);
    EXPECT_EQ(entry::batchEndText(result),
              entry::kAllStoredText + QStringLiteral("\n新录入 2 题，更新题库中已有的 1 题。"));
    EXPECT_EQ(marked, (QList<int>{typed, second}));

    EXPECT_EQ(entry::GetMFGTiHao(grid, first), firstId);
    const struct {
        int row;
        QString ti, da;
    } want[] = {{first, QStringLiteral("改过的第一题"), QStringLiteral("A")},
                {second, QStringLiteral("第二题"), QStringLiteral("B")},
                {typed, QStringLiteral("手写题"), QStringLiteral("手写答案")}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.row);
        const qint64 id = entry::GetMFGTiHao(grid, w.row);
        ASSERT_GT(id, 0);
        EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), w.ti);
        EXPECT_EQ(test::storedText(id, QStringLiteral("da")), w.da);
    }
    EXPECT_EQ(rowOf(entry::GetMFGTiHao(grid, typed))[colEdition].toString(), QStringLiteral("人教版"));

    // The list now is the grid, with the 库编号 of every row and the same source.
    ASSERT_EQ(list.TiMuFXCount(), 3);
    EXPECT_EQ(list.item(second).text(split::TiMuDuanQi), QStringLiteral("2"));
    EXPECT_EQ(entry::GetMFGTiHao(grid, second), qint64(db::val(list.item(second).text(0).mid(1))));
    EXPECT_TRUE(list.sourceCheck(entry::sourceNow(source)).isEmpty());
}

TEST_F(Store, AFailedStoreLeavesNothingBehindAndIsListed)
{
    makeSource(QStringLiteral("1．第一题\r答案：A"));
    const int row = addRow({1, 1, 2, 2, 2, 3});
    const qint64 rows = questionCount();
    const qint64 cdx = QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size();
    FileFault = [](FileOp op, const QString& path) { return op == FileOp::Sync && path.endsWith(QStringLiteral(".bin")) ? ENOSPC : 0; };

    ScriptedMessageBoxes boxes{Answer::No};
    const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(entry::kLuRuTiMuProc));
    EXPECT_EQ(questionCount(), rows);
    EXPECT_EQ(QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size(), cdx);
    EXPECT_EQ(grid.textMatrix(row, 0), QString());
    EXPECT_EQ(grid.textMatrix(row, colEntered), QString());
    ASSERT_EQ(result.failed.size(), 1);
    EXPECT_EQ(result.failed[0].row, row);
    const QString end = entry::batchEndText(result);
    EXPECT_TRUE(end.startsWith(entry::kNotStoredHead + QStringLiteral("\n第 1 行："))) << end.toStdString();
    EXPECT_TRUE(end.contains(kDiskFull)) << end.toStdString();

    // 是 retries the row: with the disk back it is stored.
    int failures = 1;
    FileFault = [&](FileOp op, const QString& path) {
        return op == FileOp::Sync && path.endsWith(QStringLiteral(".bin")) && failures-- > 0 ? ENOSPC : 0;
    };
    ScriptedMessageBoxes retry{Answer::Yes};
    EXPECT_TRUE(entry::LuRuTiMu(ProgramBank(), st, row, false));
    EXPECT_EQ(questionCount(), rows + 1);
    EXPECT_EQ(test::storedText(entry::GetMFGTiHao(grid, row), QStringLiteral("ti")), QStringLiteral("第一题"));
}

// The office does not say why it could not save a pane: a disk without room is named as full (not
// the office's English and a temporary file), another failure keeps the office's words, and the row
// stores nothing either way. The working folder is one no file can be made in, root or not; the lack of
// room is injected.
TEST_F(Store, APaneTheOfficeCannotSaveOnAFullDiskSaysTheDiskIsFull)
{
    makeSource(QStringLiteral("1．第一题\r答案：A"));
    const int row = addRow({1, 1, 2, 2, 2, 3});
    const qint64 rows = questionCount();
    const qint64 cdx = QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size();
    const QString work = WorkDir(QStringLiteral("tmp")).chopped(1);
    ASSERT_TRUE(QDir(work).removeRecursively());
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), work));
    struct Restore {
        QString link;
        ~Restore() { QFile::remove(link); }
    } restore{work};
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "no room" : "room");
        if (full)
            FileFault = [](FileOp op, const QString& path) {
                return op == FileOp::Create && path.startsWith(os::privateTempDir()) ? ENOSPC : 0;
            };
        else
            FileFault = nullptr;
        ScriptedMessageBoxes boxes{Answer::No};
        const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
        ASSERT_EQ(result.failed.size(), 1);
        const QString why = result.failed[0].reason;
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(why)) << boxes.shown()[0].text.toStdString();
        if (full) {
            const QString says = entry::kWordFileNotSaved + QLatin1Char('\n') + kDiskFull + QLatin1Char('\n')
                + QDir::toNativeSeparators(QDir::tempPath());
            EXPECT_TRUE(why == says) << why.toStdString();
        } else {
            EXPECT_TRUE(why.startsWith(entry::kWordFileNotSaved + QLatin1Char('\n'))) << why.toStdString();
            EXPECT_FALSE(why.contains(kDiskFull)) << why.toStdString();
        }
        EXPECT_EQ(questionCount(), rows);
        EXPECT_EQ(QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size(), cdx);
        EXPECT_EQ(grid.textMatrix(row, 0), QString());
        EXPECT_EQ(grid.textMatrix(row, colEntered), QString());
    }
}

TEST_F(Store, AFullDatabaseIsNamedInChineseWithTheEnginesTextAsDetail)
{
    makeSource(QStringLiteral("1．第一题\r答案：A"));
    addRow({1, 1, 2, 2, 2, 3});
    // The new row's insert, then, once it is stored, its update.
    for (const char* event : {"INSERT", "UPDATE"}) {
        SCOPED_TRACE(event);
        ProgramBank().DBCn.execute(QStringLiteral("CREATE TRIGGER full BEFORE %1 ON timu "
                                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                         .arg(QLatin1String(event)));
        ScriptedMessageBoxes boxes{Answer::No};
        const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
        ProgramBank().DBCn.execute(QStringLiteral("DROP TRIGGER full"));
        const QString says = entry::kRowNotWritten + QLatin1Char('\n') + quor::db::kDbRefusedText;
        ASSERT_EQ(result.failed.size(), 1);
        EXPECT_TRUE(result.failed[0].reason.startsWith(says)) << result.failed[0].reason.toStdString();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(says)) << boxes.shown()[0].text.toStdString();
        if (QLatin1String(event) == QLatin1String("INSERT")) {
            ScriptedMessageBoxes none;
            ASSERT_EQ(entry::storeAllRows(ProgramBank(), st, list).stored, 1);
        }
    }
}

TEST_F(Store, AQuestionWithoutAnswerLabelIsStoredWithAnEmptyAnswer)
{
    const struct {
        const char* name;
        QString paper;
        QStringList ti, da;
    } cases[] = {
        {"last unlabelled", QStringLiteral("1．甲\r答案：A\r2．乙\r答案：B\r3．丙\r丙的图"),
         {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙\r丙的图")}, {"A", "B", ""}},
        {"middle unlabelled", QStringLiteral("1．甲\r答案：A\r2．乙\r乙的图\r3．丙\r答案：C"),
         {QStringLiteral("甲"), QStringLiteral("乙\r乙的图"), QStringLiteral("丙")}, {"A", "", "C"}},
        {"all labelled", QStringLiteral("1．甲\r答案：A\r2．乙\r答案：B\r3．丙\r答案：C"),
         {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        analyse(c.paper);
        ASSERT_EQ(grid.rows(), 4);
        const qint64 before = questionCount();
        ScriptedMessageBoxes none;
        const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
        EXPECT_TRUE(none.shown().isEmpty());
        EXPECT_EQ(entry::batchEndText(result), entry::kAllStoredText + QStringLiteral("\n新录入 3 题。"));
        EXPECT_EQ(result.stored, 3);
        EXPECT_EQ(questionCount(), before + 3);
        for (int row = 1; row <= 3; ++row) {
            const qint64 id = entry::GetMFGTiHao(grid, row);
            ASSERT_GT(id, 0) << row;
            EXPECT_EQ(test::storedText(id, QStringLiteral("ti")), c.ti[row - 1]) << row;
            EXPECT_EQ(test::storedText(id, QStringLiteral("da")), c.da[row - 1]) << row;
        }
    }
    // A row whose question start has no end is listed, never passed over.
    const int open = addRow({2, 0, 0, 0, 2, 0});
    ScriptedMessageBoxes none;
    const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
    EXPECT_EQ(entry::batchEndText(result),
              entry::kNotStoredHead + QStringLiteral("\n第 %1 行：").arg(open) + entry::kNoContentText);
}

TEST_F(Store, AnEditedImportDocumentStopsTheBatchWithOneMessage)
{
    analyse(QStringLiteral("1．一\r答案：A\r2．二\r答案：B\r3．三\r答案：C\r4．四\r答案：D\r5．五\r答案：A\r6．六\r答案：B"));
    ASSERT_EQ(grid.rows(), 7);
    // Row 1 is stored before the teacher adds a heading line at the top.
    ASSERT_TRUE(entry::LuRuTiMu(ProgramBank(), st, 1, false));
    const qint64 stored = entry::GetMFGTiHao(grid, 1);
    grid.setTextMatrix(1, colChapter, QStringLiteral("第二章"));
    source.insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
    const qint64 before = questionCount();

    ScriptedMessageBoxes none;
    const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_EQ(questionCount(), before);
    // The stored row before the refusal was updated; the refused row and every later one are listed.
    EXPECT_EQ(rowOf(stored)[colChapter].toString(), QStringLiteral("第二章"));
    EXPECT_EQ(test::storedText(stored, QStringLiteral("ti")), QStringLiteral("一"));
    EXPECT_EQ(entry::batchEndText(result),
              split::SourceChangedText + QStringLiteral("\n") + entry::kNotStoredHead
                  + QStringLiteral("\n第 2 行\n第 3 行\n第 4 行\n第 5 行\n第 6 行"));
}

TEST_F(Store, AQuestionStoredBeforeTheDocumentWasAnalysedAgainIsNotStoredTwice)
{
    const struct {
        const char* name;
        QString edited; // the pane's text when row 1 was stored alone; none when empty
        bool deleted;   // the question was deleted from the bank before 全部入库
    } cases[] = {
        {"stored as cut", {}, false},
        {"stored after a pane edit", QStringLiteral("改过的甲题"), false},
        {"deleted meanwhile", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        analyse(QStringLiteral("1．甲题\r答案：A\r2．乙题\r答案：B\r3．丙题\r答案：C"));
        show(1);
        if (!c.edited.isEmpty())
            st.panes.ti.setText(c.edited);
        ASSERT_TRUE(entry::LuRuTiMu(ProgramBank(), st, 1, true));
        const qint64 first = entry::GetMFGTiHao(grid, 1);
        if (c.deleted)
            ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=?"), {first});
        source.insertBefore(office::DocRange{0, 0}, QStringLiteral("一、选择题\r"));
        reanalyse();
        ASSERT_EQ(grid.rows(), 4);
        ASSERT_EQ(entry::GetMFGTiHao(grid, 1), 0);
        const qint64 before = questionCount();

        ScriptedMessageBoxes none;
        const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
        EXPECT_TRUE(none.shown().isEmpty());
        EXPECT_EQ(result.stored, 3);
        const int added = c.deleted ? 3 : 2;
        EXPECT_EQ(questionCount(), before + added);
        EXPECT_EQ(entry::batchEndText(result),
                  c.deleted ? QStringLiteral("全部录入完毕！\n新录入 3 题。")
                            : QStringLiteral("全部录入完毕！\n新录入 2 题，更新题库中已有的 1 题。"));
        if (!c.deleted) {
            EXPECT_EQ(entry::GetMFGTiHao(grid, 1), first);
            EXPECT_EQ(test::storedText(first, QStringLiteral("ti")),
                      c.edited.isEmpty() ? QStringLiteral("甲题") : c.edited);
        }
        const char* const ti[] = {"甲题", "乙题", "丙题"};
        for (int row = 2; row <= 3; ++row)
            EXPECT_EQ(test::storedText(entry::GetMFGTiHao(grid, row), QStringLiteral("ti")),
                      QString::fromUtf8(ti[row - 1]));
    }
}

// A row that showed a question is never stored with none: 录入题库 says so in a box, 全部入库 lists the
// row with the same sentence; a row typed by hand that showed nothing may be stored empty.
TEST_F(Store, PanesEmptiedOfAShownQuestionAreRefused)
{
    makeSource(QStringLiteral("1．第一题\r答案：A"));
    const int cut = addRow({1, 1, 2, 2, 2, 3});
    show(cut);
    ASSERT_EQ(textOf(st.panes.ti), QStringLiteral("第一题"));
    st.panes.ti.setText(QString());
    const qint64 rows = questionCount();
    {
        ScriptedMessageBoxes boxes{Answer::Ok};
        QString why;
        EXPECT_FALSE(entry::LuRuTiMu(ProgramBank(), st, cut, true, &why));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, entry::kEmptyQuestionText);
        EXPECT_EQ(why, entry::kEmptyQuestionText);
    }
    {
        ScriptedMessageBoxes none;
        const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
        ASSERT_EQ(result.failed.size(), 1);
        EXPECT_EQ(result.failed[0].row, cut);
        EXPECT_EQ(result.failed[0].reason, entry::kEmptyQuestionText);
    }
    EXPECT_EQ(questionCount(), rows);
    EXPECT_EQ(entry::GetMFGTiHao(grid, cut), 0);

    const int typed = addRow({});
    show(typed);
    st.panes.da.setText(QStringLiteral("只有答案"));
    ScriptedMessageBoxes none;
    EXPECT_TRUE(entry::LuRuTiMu(ProgramBank(), st, typed, true));
    EXPECT_EQ(questionCount(), rows + 1);
}

TEST_F(Store, RowZeroStoresNothing)
{
    grid.setTextMatrix(0, colEdition, QStringLiteral("教材版本"));
    const qint64 rows = questionCount();
    ScriptedMessageBoxes boxes{Answer::Ok};
    QString why;
    EXPECT_FALSE(entry::LuRuTiMu(ProgramBank(), st, 0, true, &why));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, entry::kPickRowFirstText);
    EXPECT_EQ(why, entry::kPickRowFirstText);
    EXPECT_EQ(questionCount(), rows);
}

// An office busy for another client holds a call in each row of a long batch: each row is an action of its
// own, so the busy limit counts for the row, and a call held in one row counts against no later row. Each
// row here holds one call half the limit long or more, leaving the rest of its row ample room (a loaded
// computer stores a row slowly): alone within the limit, two together beyond it.
TEST_F(Store, ACallHeldInOneRowCountsAgainstNoLaterRow)
{
    analyse(QStringLiteral("1．一\r答案：A\r2．二\r答案：B"));
    office::OfficeApp& app = office::OfficeApp::instance();
    const quint64 generation = app.generation();
    const int ended = app.stalledOfficesEnded();
    app.setCallBusyMs(12000);
    app.limitEachAction();
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        app.limitEachAction(false);
        app.setCallBusyMs(0);
    });
    QStringList held;
    st.progress = [&](int row, int) {
        if (const QString failure = test::spinOffice(row == 1 ? 7000 : 6000); !failure.isEmpty())
            held << QStringLiteral("row %1: %2").arg(row).arg(failure);
    };

    ScriptedMessageBoxes boxes{Answer::No, Answer::No};
    const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
    EXPECT_TRUE(held.isEmpty()) << held.join(u'\n').toStdString();
    EXPECT_EQ(app.stalledOfficesEnded(), ended);
    EXPECT_EQ(app.generation(), generation);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(entry::batchEndText(result), entry::kAllStoredText + QStringLiteral("\n新录入 2 题。"));
}

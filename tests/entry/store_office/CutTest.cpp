// The entry window's cut: a row's question and answer out of the import document into the panes,
// or a stored row's documents out of the content store.
#include "EntryFixture.h"

#include "core/bank/OpenBank.h"
#include "support/StoreDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/ProgramBank.h"

using namespace quor;
using test::ProgramBank;
using entry::CutOutcome;
using test::Slots;
using ui::ScriptedMessageBoxes;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

class Cut : public test::EntryFixture {
protected:
    CutOutcome cut(int row) { return entry::cutRow(st.panes, grid, row, st.source); }
};

} // namespace

TEST_F(Cut, NumbersAndLabelsGoWithTheirSeparators)
{
    makeSource(QStringLiteral("12．下列说法正确的是\r3. 下列\r　　5．题目\r答案：C\r答案：AB"));
    const struct {
        Slots s;
        QString ti, da;
    } cases[] = {
        {{1, 1, 4, 4, 3, 3}, QStringLiteral("下列说法正确的是"), QStringLiteral("C")},
        // "3." is counted, the blank behind it goes as a separator.
        {{2, 2, 5, 5, 2, 3}, QStringLiteral("下列"), QStringLiteral("AB")},
        // Full-width leading blanks are part of the counted lead.
        {{3, 3, 4, 4, 4, 3}, QStringLiteral("题目"), QStringLiteral("C")},
        // A fenced group of questions keeps its beginnings.
        {{1, 2, 4, 5, 3, 3, 4}, QStringLiteral("12．下列说法正确的是\r3. 下列"), QStringLiteral("答案：C\r答案：AB")},
    };
    ScriptedMessageBoxes boxes; // none expected
    for (const auto& c : cases) {
        const int row = addRow(c.s);
        SCOPED_TRACE(row);
        EXPECT_EQ(cut(row), CutOutcome::Cut);
        EXPECT_EQ(textOf(st.panes.ti), c.ti);
        EXPECT_EQ(textOf(st.panes.da), c.da);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Cut, MissingNumberIsToldAndTheAnswerStillStripped)
{
    makeSource(QStringLiteral("下列说法正确的是\r答案：C"));
    const int row = addRow({1, 1, 2, 2, 1000, 3}, QStringLiteral("下列说法正确的是"));
    ScriptedMessageBoxes boxes{ui::Answer::Ok};
    EXPECT_EQ(cut(row), CutOutcome::Cut);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("下列说法正确的是没有找到题号！\n\n"));
    EXPECT_EQ(textOf(st.panes.ti), QStringLiteral("下列说法正确的是"));
    EXPECT_EQ(textOf(st.panes.da), QStringLiteral("C"));
}

TEST_F(Cut, RowsWithoutARangeOrAnswerGiveEmptyPanes)
{
    makeSource(QStringLiteral("1．第一题\r答案：A"));
    const int noAnswer = addRow({1, 1, 0, 0, 2, 1000});
    st.panes.ti.setText(QStringLiteral("上一题"));
    st.panes.da.setText(QStringLiteral("上一题答案"));
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(cut(noAnswer), CutOutcome::Cut);
    EXPECT_EQ(textOf(st.panes.ti), QStringLiteral("第一题"));
    EXPECT_EQ(textOf(st.panes.da), QString());

    // Typed by hand: never the previous row's question.
    const int typed = addRow({});
    st.panes.da.setText(QStringLiteral("上一题答案"));
    EXPECT_EQ(cut(typed), CutOutcome::NoRange);
    EXPECT_EQ(textOf(st.panes.ti), QString());
    EXPECT_EQ(textOf(st.panes.da), QString());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Cut, AnImportDocumentEditedSinceTheRowsAnalysisIsRefused)
{
    makeSource(QStringLiteral("1．第一题\r答案：A"));
    const int row = addRow({1, 1, 2, 2, 2, 3});
    source.insertBefore(office::DocRange{0, 0}, QStringLiteral("新的一段\r"));
    // A later analysis of the edited document does not make the rows' paragraph numbers right.
    list.assign({}, entry::sourceNow(source));
    st.panes.ti.setText(QStringLiteral("上一题"));
    {
        ScriptedMessageBoxes none;
        EXPECT_EQ(cut(row), CutOutcome::Refused);
        EXPECT_EQ(textOf(st.panes.ti), QString());
        EXPECT_EQ(textOf(st.panes.da), QString());
        bool refused = false;
        EXPECT_FALSE(entry::meShowDoc(ProgramBank(), st.panes, grid, row, st.source, st.fetch, &refused));
        EXPECT_TRUE(refused);
        EXPECT_TRUE(none.shown().isEmpty());
    }
    // Shown to the user: the one message.
    ScriptedMessageBoxes boxes{ui::Answer::Ok};
    EXPECT_FALSE(entry::meShowDoc(ProgramBank(), st.panes, grid, row, st.source, st.fetch));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, split::SourceChangedText);
}

TEST_F(Cut, AStoredRowComesFromTheStoreWithItsAnswerTextHalfWidth)
{
    const qint64 id = bank.addRow(QStringLiteral("timu"), QStringLiteral("Ｂ"));
    StoreItemDocs(ProgramBank(), StoreKind::Dat, id, test::wordFileBytes(QStringLiteral("存入的题目")), std::nullopt, 0);
    const int row = addRow({1, 1, 2, 2, 2, 3});
    grid.setTextMatrix(row, 0, QStringLiteral("★") + QString::number(id));
    // No import document at all: a stored row never reads it.
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(entry::meShowDoc(ProgramBank(), st.panes, grid, row, entry::CutSource{}, st.fetch));
    EXPECT_EQ(textOf(st.panes.ti), QStringLiteral("存入的题目"));
    EXPECT_EQ(textOf(st.panes.da), QStringLiteral("B"));
    // Shown again after other content: fetched again, not taken for the last fetch.
    st.panes.ti.setText(QStringLiteral("别的"));
    EXPECT_TRUE(entry::meShowDoc(ProgramBank(), st.panes, grid, row, entry::CutSource{}, st.fetch));
    EXPECT_EQ(textOf(st.panes.ti), QStringLiteral("存入的题目"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(GetMFGTiHao, ReadsTheNumberBehindTheMarker)
{
    ui::FlexGrid grid;
    grid.setCols(37);
    const struct {
        QString cell;
        qint64 id;
    } cases[] = {{QStringLiteral("★17"), 17}, {QStringLiteral("  17"), 17}, {QString(), 0},
                 {QStringLiteral("★"), 0},    {QStringLiteral("  "), 0},    {QStringLiteral("★2.5"), 2}};
    grid.setRows(int(std::size(cases)) + 1);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        grid.setTextMatrix(i + 1, 0, cases[i].cell);
        EXPECT_EQ(entry::GetMFGTiHao(grid, i + 1), cases[i].id) << cases[i].cell.toStdString();
    }
    EXPECT_EQ(entry::GetMFGTiHao(grid, 99), 0);
}

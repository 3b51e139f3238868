// Copying a grid into a new visible workbook of the office.
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/office/SheetDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/OfficeTestEnv.h"

#include <gtest/gtest.h>

using namespace quor;
using office::SheetDoc;
using ui::FlexGrid;

namespace {

// One office for the executable; not headless, the workbook is shown to the user.
const auto* const kEnv = test::addOfficeTestEnv();

} // namespace

TEST(MFGToExcel, CopiesEveryCellHeaderIncludedIntoAVisibleWorkbook)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(3);
    grid.setFixedCols(1);
    const char* texts[3][4] = {
        {"库编号", "题型", "难度", "试题来源"},
        {"12", "选择题", "", "2026年期末"},
        {"007", "=1+1", "0.5", "A+C"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setTextMatrix(r, c, QString::fromUtf8(texts[r][c]));

    ui::ScriptedMessageBoxes boxes; // nothing is ever shown
    SheetDoc book = MFGToExcel(grid);
    ASSERT_TRUE(book.answers());
    EXPECT_TRUE(book.isVisible());

    // A1..D3, one more row and column left empty; texts stay texts, as the grid shows them.
    const QList<QVariantList> cells = book.cells(1, 1, 1, 4, 5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << ", column " << c + 1);
            const QString expected = r < 3 && c < 4 ? QString::fromUtf8(texts[r][c]) : QString();
            if (expected.isEmpty())
                EXPECT_FALSE(cells[r][c].isValid());
            else
                EXPECT_EQ(cells[r][c], QVariant(expected));
        }
    book.close();
}

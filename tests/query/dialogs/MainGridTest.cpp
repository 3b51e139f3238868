// The display settings reach the main window's question grid through its hooks.
#include "DialogsFixture.h"

#include "browse/Formmain.h"
#include "core/bank/OpenBank.h"
#include "query/FormSZ.h"
#include "support/ProgramBank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace quor;
using quor::test::clickInGrid;
using quor::test::dragInGrid;
using test::ProgramBank;
using test::ProgramPaper;
using ui::FlexGrid;

namespace {

using MainGridTest = test::DialogsTest;

// Follows a change from the settings dialog into the main window's question grid. 应用 stores the
// choices and calls settingsApplied, wired here to SetDocRec and ShowMFG, after which the grid has
// the new widths, wrapping and font. Dialog rows start below a header, so row 2 there is column 1
// of the main grid.
TEST_F(MainGridTest, AppliedSettingsRelayTheMainGrid)
{
    Formmain main(ProgramBank(), ProgramPaper(), false);
    FlexGrid& mainGrid = *main.MSFlexGrid1;
    mainGrid.setCols(int(ProgramBank().FieldNames.size()));
    for (int c = 0; c < mainGrid.cols(); ++c)
        mainGrid.setTextMatrix(0, c, ProgramBank().FieldNames[c]);
    // Set before the dialog opens, because its row captions come from this hook; the fixture's
    // version would put 列 in front.
    queryLinks().gridHeader = [&](int col) { return mainGrid.textMatrix(0, col); };
    queryLinks().settingsApplied = [&] {
        main.SetDocRec();
        main.ShowMFG();
    };
    main.ShowMFG();
    ASSERT_EQ(mainGrid.colWidth(1), 0);
    ASSERT_EQ(mainGrid.colWidth(7), 6540);

    FormSZ d(ProgramBank());
    d.show();
    QApplication::processEvents();
    FlexGrid& g = *d.MSFlexGrid1;
    EXPECT_EQ(g.textMatrix(2, 0), QStringLiteral("教材版本"));
    clickInGrid(g, 2, 1);     // 教材版本 shown
    dragInGrid(g, 2, 2, 2);
    QTest::keyClicks(d.Text1, "2000");
    clickInGrid(g, 8, 1);     // 题目文本 hidden
    d.CheckDuoHang->setChecked(false);
    d.TextZH->setText("14");
    d.ComboFont->setCurrentText(QStringLiteral("黑体"));
    d.Command4->click();      // 应用

    EXPECT_EQ(mainGrid.colWidth(1), 2000);
    // 章 was not edited and keeps its width, and column 5 stays hidden.
    EXPECT_EQ(mainGrid.colWidth(2), 1155);
    EXPECT_EQ(mainGrid.colWidth(7), 0);
    EXPECT_EQ(mainGrid.colWidth(5), 0);
    EXPECT_FALSE(mainGrid.wordWrap());
    EXPECT_EQ(mainGrid.font().pointSizeF(), 14);
    EXPECT_EQ(mainGrid.font().family(), QStringLiteral("黑体"));
}

} // namespace

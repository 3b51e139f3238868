// In-cell editors placed over grid cells, and list item heights.
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/MdlSetBackColor.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace quor;
using ui::FlexGrid;
using ui::ScriptedMessageBoxes;
using ui::twipsToPx;

namespace {

// A window with a panel holding the grid, so the grid and the editors do not share a parent.
class Editors : public ::testing::Test {
protected:
    // Builds the window from the outside in and shows it at the end, because the tests ask for
    // visibility, focus and on-screen positions.
    void SetUp() override
    {
        form.resize(600, 400);
        panel = new QWidget(&form);
        // The panel's offset (20, 30) and the grid's (10, 5) add up to (30, 35) in the form. An
        // editor placed by the grid's own position alone would miss the cell by the panel's
        // offset.
        panel->setGeometry(20, 30, 560, 360);
        grid = new FlexGrid(panel);
        grid->setGeometry(10, 5, 540, 350);
        grid->setCols(3);
        grid->setRows(12);
        // Widths are in twips. Column 1 is narrower and column 2 wider than the minimum widths the
        // list tests pass, so both ways of choosing the width are covered.
        const int widths[] = {900, 1500, 3000};
        for (int c = 0; c < 3; ++c)
            grid->setColWidth(c, widths[c]);
        for (int r = 1; r < 12; ++r)
            grid->setRowHeight(r, 300);
        // The plus sign separates the parts A and C that the list tests expect to be selected.
        grid->setTextMatrix(2, 1, QStringLiteral("A+C"));
        editor = new QLineEdit(&form);
        list = new QListWidget(&form);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        // Starts wholly beyond the form's left edge, so a list seen in place was moved there by
        // the call. The height of 90 is kept when the list opens.
        list->setGeometry(-667, 0, 100, 90);
        form.show();
        QApplication::processEvents();
    }

    // The cell's rectangle in the form's pixels.
    QRect cellRect(int row, int col) const
    {
        // Goes through global coordinates because the grid is a grandchild of the form. colPos and
        // rowPos are twips within the grid and are converted before they are added.
        const QPoint topLeft = form.mapFromGlobal(grid->mapToGlobal(QPoint(0, 0)));
        return {topLeft.x() + twipsToPx(grid->colPos(col)), topLeft.y() + twipsToPx(grid->rowPos(row)),
                twipsToPx(grid->colWidth(col)), twipsToPx(grid->rowHeight(row))};
    }
    // The texts come in list order, not in the order of selection.
    QStringList selectedTexts() const
    {
        QStringList s;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                s << list->item(i)->text();
        return s;
    }

    // Owns the panel, the grid, the editor and the list through Qt's parent links, so the raw
    // pointers below are never deleted by hand.
    QWidget form;
    QWidget* panel = nullptr;
    FlexGrid* grid = nullptr;
    QLineEdit* editor = nullptr;
    QListWidget* list = nullptr;
    ScriptedMessageBoxes boxes; // any box fails the test
};

} // namespace

TEST_F(Editors, TextEditorLiesInsideTheCellWithItsTextSelected)
{
    // Hidden and holding another text, so the call itself has to show the editor and replace what
    // it contains.
    editor->hide();
    editor->setText(QStringLiteral("old"));
    ShowTextInMFG(editor, *grid, 2, 1);

    const QRect cell = cellRect(2, 1);
    const QRect e = editor->geometry();
    // 10 twips inside each edge: under one pixel, so within a pixel of the cell's edges.
    EXPECT_NEAR(e.left(), cell.left(), 1);
    EXPECT_NEAR(e.top(), cell.top(), 1);
    // The far edges get one pixel more, since position and size are each rounded from twips.
    EXPECT_NEAR(e.right(), cell.right(), 2);
    EXPECT_NEAR(e.bottom(), cell.bottom(), 2);
    // Whatever the rounding does, the editor may not reach into a neighbouring cell.
    EXPECT_TRUE(cell.contains(e));
    EXPECT_EQ(editor->text(), QStringLiteral("A+C"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("A+C"));
    EXPECT_TRUE(editor->isVisible());
    // The form's focusWidget is asked instead of hasFocus, which would also need the window to be
    // active.
    EXPECT_EQ(form.focusWidget(), editor);
    EXPECT_EQ(grid->textMatrix(2, 1), QStringLiteral("A+C")); // the grid is only read
}

TEST_F(Editors, ListOpensBelowTheCellAndPreselectsItsParts)
{
    // "AC" guards against comparing by substring or by the joined text: "A+C" must select A and C
    // but not AC.
    list->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("AC")});
    list->item(1)->setSelected(true); // stays selected
    ShowListInMFG(&form, list, *grid, 2, 1, 2000);

    const QRect cell = cellRect(2, 1);
    EXPECT_EQ(list->x(), cell.left());
    // QRect::bottom() is the cell's last pixel row, so the list begins one pixel further down.
    EXPECT_NEAR(list->y(), cell.bottom() + 1, 1);
    EXPECT_EQ(list->width(), twipsToPx(2000)); // the column is narrower than the minimum
    EXPECT_EQ(list->height(), 90);
    EXPECT_EQ(selectedTexts(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(form.focusWidget(), list);

    // A wide column sets the width; a part that names no item selects nothing.
    list->clearSelection();
    // The selection had to be cleared first, because opening the list adds to what is selected.
    // With no item called X, nothing may be selected afterwards.
    grid->setTextMatrix(3, 2, QStringLiteral("X"));
    ShowListInMFG(&form, list, *grid, 3, 2, 1500);
    // The larger of column width and minimum wins: 3000 twips against 1500.
    EXPECT_EQ(list->width(), twipsToPx(3000));
    EXPECT_TRUE(selectedTexts().isEmpty());
}

TEST_F(Editors, ListNearTheBottomOpensAboveTheCell)
{
    list->addItems({QStringLiteral("A"), QStringLiteral("B")});
    list->resize(100, 200);
    ShowListInMFG(&form, list, *grid, 9, 0, 1500);
    const QRect cell = cellRect(9, 0);
    // Guards the set-up: if the list did fit below the cell, the checks that follow would say
    // nothing about opening above.
    ASSERT_GT(cell.bottom() + list->height(), form.height()); // below would not fit
    EXPECT_NEAR(list->y() + list->height(), cell.top(), 1);
    EXPECT_EQ(list->x(), cell.left());
}

TEST_F(Editors, AListWithNothingToPickIsParkedAndStillTakesTheFocus)
{
    // Two forms of nothing to pick: no items at all, and a single item with empty text.
    for (const QStringList& items : {QStringList{}, QStringList{QString()}}) {
        SCOPED_TRACE(items.size());
        list->clear();
        list->addItems(items);
        // Position and focus are set to something else first, so that parking and taking the focus
        // are both seen to happen in the call.
        list->move(50, 60);
        editor->setFocus();
        ShowListInMFG(&form, list, *grid, 2, 1, 2000);
        EXPECT_EQ(list->x(), twipsToPx(-10000));
        EXPECT_EQ(form.focusWidget(), list);
    }
}

TEST_F(Editors, SingleChoiceListMovesItsSelection)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    list->setCurrentRow(1);
    ShowListInMFG(&form, list, *grid, 2, 1, 2000);
    // The parts A and C are selected in turn. In this mode each selection replaces the one before,
    // so B gives way to A and A to C.
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("C")});
}

TEST_F(Editors, ListItemHeightAppliesToListsAndDropDowns)
{
    list->addItems({QStringLiteral("A"), QStringLiteral("B")});
    list->move(0, 0);
    SetListItemHeight(list, 16);
    // Item positions are computed lazily; this forces them before they are measured.
    list->doItemsLayout();
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 16);
    // The second item starts where the first ends, so this checks the first item's height too.
    EXPECT_EQ(list->visualItemRect(list->item(1)).top(), 16);

    SetListItemHeight(list, 24); // a second call changes the height
    // No layout is forced this time: the new height must show without the caller's help.
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 24);

    QComboBox combo(&form);
    combo.addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    SetListItemHeight(&combo, 16);
    // The drop-down is closed and has no laid-out rows, so the row's size hint is measured
    // instead.
    EXPECT_EQ(combo.view()->sizeHintForRow(0), 16);

    // Other widgets are left alone.
    const auto* before = editor->style();
    SetListItemHeight(editor, 16);
    // The same style object must still be in place, which shows that the call put no other style
    // on the editor.
    EXPECT_EQ(editor->style(), before);
}

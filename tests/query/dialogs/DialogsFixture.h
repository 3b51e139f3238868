#pragma once
// A fresh settings file with the defaults, the question table's field names as an open bank gives
// them, and the main window's hooks reduced to the grid captions.
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/links/QueryLinks.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace quor::test {

inline const QStringList kTimuFields = {
    "库编号", "教材版本", "章", "节", "题号", "题数", "题型", "题目文本", "答案文本", "知识点",
    "题号字母", "难度", "时间", "地区", "考试类型", "年级", "科类", "最后引用", "引用次数", "试题来源",
    "自定义1", "自定义2", "录入时间", "更新时间", "升级包", "试题属性", "自定义3", "升级包序号", "自定义4"};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            ui::ScriptedMessageBoxes none;
            resetProgramFolder();
        }
        closeBank(ProgramBank());
        ProgramBank().FieldNames = kTimuFields;
        queryLinks() = {};
        queryLinks().gridHeader = [](int col) { return QStringLiteral("列") + ProgramBank().FieldNames.value(col); };
    }
    void TearDown() override { queryLinks() = {}; }

    static QByteArray settingsFile() { return fileBytes(SettingsFilePath()); }
    // Line i of the settings file without its line end.
    static QByteArray settingsLine(int i) { return settingsFile().split('\n').value(i).chopped(1); }
};

// Presses the left button over cell (fromRow, col) of a grid and releases it over (toRow, col);
// row 0 is the header.
inline void dragInGrid(ui::FlexGrid& grid, int fromRow, int toRow, int col)
{
    QTableView* v = grid.view();
    auto at = [&](int row) -> std::pair<QWidget*, QPoint> {
        if (row == 0) {
            QHeaderView* h = v->horizontalHeader();
            return {h->viewport(), QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2)};
        }
        return {v->viewport(), v->visualRect(v->model()->index(row - 1, col)).center()};
    };
    const auto [pressOn, pressAt] = at(fromRow);
    const auto [releaseOn, releaseAt] = at(toRow);
    QTest::mousePress(pressOn, Qt::LeftButton, {}, pressAt);
    QTest::mouseRelease(releaseOn, Qt::LeftButton, {}, releaseAt);
}

inline void clickInGrid(ui::FlexGrid& grid, int row, int col) { dragInGrid(grid, row, row, col); }

} // namespace quor::test

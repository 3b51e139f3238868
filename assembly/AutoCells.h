#pragma once
// What the condition editors of the automatic assembly window write into the grid, as functions of
// cell texts: the pick lists' values, the range tree read from 章节, a choice in the list or the
// tree turned into a cell text, and which rows a choice writes.
#include <QList>
#include <QString>
#include <QStringList>

namespace quor {

struct OpenBank;

inline const QString kNoChoice = QStringLiteral("不选");

// Grid columns of the slot grid.
enum ZdzjColumn {
    ZdzjNo = 0,
    ZdzjBig = 1,
    ZdzjSmall = 2,
    ZdzjType = 3,
    ZdzjRange = 4,
    ZdzjExamType = 5,
    ZdzjDifficulty = 6,
    ZdzjPoints = 7,
    ZdzjId = 8,
    ZdzjText = 9,
    ZdzjCount = 10,
    ZdzjColumnCount = 11,
};
const QStringList& ZdzjHeaders(); // the eleven header texts

// The pick list of a condition column: kNoChoice, then the non-empty distinct values: 题型 from
// its list table in 编号 order, 考试类型 from timu, 难度 and 知识点 from their tables, the last
// three in pinyin order. Empty for other columns.
QStringList PickListItems(OpenBank& bank, int column);

// The range tree: editions, their chapters, the chapters' sections, each in the order of first
// appearance in 章节 (read in 编号 order), names grouped without regard to case as the main window's
// chapter tree groups them. Empty names are left out: a row without a chapter adds its edition only.
struct RangeChapter {
    QString name;
    QStringList sections;
};
struct RangeEdition {
    QString name;
    QList<RangeChapter> chapters;
};
QList<RangeEdition> ReadRangeTree(OpenBank& bank);
// Full paths of the tree's nodes in node order: kNoChoice first, then each edition followed by its
// chapters ("edition\chapter"), each chapter followed by its sections ("edition\chapter\section").
QStringList RangeTreePaths(const QList<RangeEdition>& tree);

// Which items (or tree paths) a cell selects when its editor opens: those equal to one of its
// "+"-joined parts.
QList<bool> SelectedByCell(const QStringList& items, const QString& cell);
// The cell text of a pick-list choice: the selected items in list order joined by "+"; a selected
// kNoChoice drops itself and everything before it.
QString ListChoiceText(const QStringList& items, const QList<bool>& selected);
// The cell text of the tree: the ticked paths in node order joined by "+"; empty when kNoChoice
// (paths[0]) is ticked.
QString TreeChoiceText(const QStringList& paths, const QList<bool>& ticked);

// The rows a choice writes, given the press (downRow, downCol) and release (editRow, editCol)
// cells: press and release in one column write the run between them (row 0 never); otherwise the
// pick list writes the release cell and the tree writes nothing. Nothing when editRow is 0.
enum class Editor { List, Tree };
QList<int> ChoiceRows(Editor editor, int downRow, int downCol, int editRow, int editCol);

} // namespace quor

#pragma once
// Saving one attribute list (题型, 考试类型, 年级, 试题属性, 科类, 难度) from the settings window's grid.
// The plan is made first from the table and the grid, the one question is asked from it, and the save
// then runs in one transaction: removed texts' questions deleted (when agreed), every rename carried
// into the questions as one simultaneous mapping (a swap or a chain keeps the entries apart), and the
// table emptied and refilled in grid order.
#include "core/bank/OpenBank.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quor {

// The six list tables, in tab order.
const QStringList& AttributeListTables();

// A grid row: the hidden 编号 ("" for an entry added since the last save) and the text.
struct ListEntry {
    QString number;
    QString text;
};

struct ListRename {
    QString from; // the stored text
    QString to;   // the grid's final text
    bool operator==(const ListRename&) const = default;
};

struct ListSavePlan {
    QString table;
    int emptyRow = 0;             // first grid row (1-based) with an empty text; 0 when none
    QList<ListRename> renames;    // entries whose text changed
    QStringList removed;          // stored texts of entries no longer in the grid (an empty one is not listed)
    QStringList removedUnheld;    // of those, the texts no remaining entry holds (their questions may go)
    QStringList order;            // the texts of the refilled table, in grid order

    bool asksRemoval() const { return !removed.isEmpty(); }
};

// Reads the table's rows and matches them with the grid by 编号. table must be one of the six.
ListSavePlan PlanListSave(OpenBank& bank, const QString& table, const QList<ListEntry>& grid);

// Writes the plan in one transaction; with deleteQuestions, the questions holding an unheld removed
// text go. Returns the new 编号 of the grid rows, in grid order.
QList<qint64> ApplyListSave(OpenBank& bank, const ListSavePlan& plan, bool deleteQuestions);

} // namespace quor

// Saving an attribute list: the plan from table and grid, then one transaction.
#include "core/bankwrites/BankRows.h"
#include "support/ProgramBank.h"

#include "maintenance/ListSavePlan.h"

#include <QRegularExpression>

namespace quor::test {
namespace {

// Each test puts known rows into 难度 and timu, describes the edited grid in short text, and runs
// PlanListSave and then ApplyListSave. The plan compares grid and table; applying it writes the
// list and carries renames and removals over to the questions. list() and questions() read both
// tables back as text for comparison.
class Lists : public BankRows {
protected:
    // 难度 holds A, B, C, D (编号 1..4); questions 1..5 hold A, B, C, D, E.
    void fill()
    {
        exec(QStringLiteral("delete from 难度"));
        exec(QStringLiteral("delete from timu"));
        // Restarts the automatic numbering at 1. A save gives the entries higher numbers, so
        // without this a second fill would not produce the 编号 1 to 4 that the grids refer to.
        exec(QStringLiteral("delete from sqlite_sequence where name='难度'"));
        for (const char* s : {"A", "B", "C", "D"})
            exec(QStringLiteral("insert into 难度 (难度) values (?)"), {QString::fromUtf8(s)});
        // Question 5 holds E, which is in no list entry, so no rename or removal may touch it.
        qint64 id = 0;
        for (const char* s : {"A", "B", "C", "D", "E"})
            exec(QStringLiteral("insert into timu (库编号, 难度) values (?, ?)"), {++id, QString::fromUtf8(s)});
    }
    static QStringList list() { return texts(QStringLiteral("select 难度 from 难度 order by 编号")); }
    // Null is written as <null>, which keeps it apart from an empty text: "3:<null>" against "2:".
    static QStringList questions() { return texts(QStringLiteral("select 库编号 || ':' || ifnull(难度, '<null>') from timu order by 库编号")); }
    // Grid rows from "n=text" items ("=text" is a new entry).
    static QList<ListEntry> grid(const QStringList& items)
    {
        QList<ListEntry> out;
        // "1=A" gives number 1 and text A, "=B" gives no number, and "=" gives neither.
        for (const QString& i : items)
            out.append({i.section(u'=', 0, 0), i.section(u'=', 1)});
        return out;
    }
};

TEST_F(Lists, SavePlansKeepEveryEntrysQuestionsApart)
{
    // yes is the answer passed on to ApplyListSave, and asks is whether the plan must want that
    // answer at all. list and questions are the expected tables after the save.
    struct Case {
        const char* name;
        QStringList grid;
        bool yes;
        bool asks;
        QStringList list;
        QStringList questions;
    };
    // The swap and the chain fail if renames run one after another: A→B followed by B→A would
    // leave questions 1 and 2 both on A. In the chain, question 1 would run on through B and C to
    // X. A question whose text was removed stays, even on Yes, when another entry of the new list
    // has that text, as in "renamed onto a removed text".
    const QList<Case> cases = {
        {"unchanged", {"1=A", "2=B", "3=C", "4=D"}, false, false, {"A", "B", "C", "D"},
         {"1:A", "2:B", "3:C", "4:D", "5:E"}},
        {"two removals, No", {"1=A", "4=D"}, false, true, {"A", "D"}, {"1:A", "2:B", "3:C", "4:D", "5:E"}},
        {"two removals, Yes", {"1=A", "4=D"}, true, true, {"A", "D"}, {"1:A", "4:D", "5:E"}},
        {"all removed, Yes", {}, true, true, {}, {"5:E"}},
        {"a swap", {"1=B", "2=A", "3=C", "4=D"}, false, false, {"B", "A", "C", "D"},
         {"1:B", "2:A", "3:C", "4:D", "5:E"}},
        {"a chain A→B, B→C", {"1=B", "2=C", "3=X", "4=D"}, false, false, {"B", "C", "X", "D"},
         {"1:B", "2:C", "3:X", "4:D", "5:E"}},
        {"renamed onto a removed text, Yes", {"1=B", "3=C", "4=D"}, true, true, {"B", "C", "D"},
         {"1:B", "2:B", "3:C", "4:D", "5:E"}},
        {"a removed text another entry keeps, Yes", {"1=A", "3=C", "4=D", "=B"}, true, true, {"A", "C", "D", "B"},
         {"1:A", "2:B", "3:C", "4:D", "5:E"}},
        {"a move only", {"4=D", "1=A", "3=C", "2=B"}, false, false, {"D", "A", "C", "B"},
         {"1:A", "2:B", "3:C", "4:D", "5:E"}},
        {"a new entry with a quote", {"1=A", "2=B", "3=C", "4=D", "=O'K"}, false, false, {"A", "B", "C", "D", "O'K"},
         {"1:A", "2:B", "3:C", "4:D", "5:E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from fresh tables, since the save before it changed both.
        fill();
        const ListSavePlan plan = PlanListSave(ProgramBank(), QStringLiteral("难度"), grid(c.grid));
        EXPECT_EQ(plan.emptyRow, 0);
        // The question is asked when a stored entry is gone from the grid, even if its text
        // returns as a new entry.
        EXPECT_EQ(plan.asksRemoval(), c.asks);
        const QList<qint64> numbers = ApplyListSave(ProgramBank(), plan, c.yes);
        EXPECT_EQ(list(), c.list);
        EXPECT_EQ(questions(), c.questions);
        // New numbers, in grid order, above every earlier one.
        const QStringList stored = texts(QStringLiteral("select 编号 from 难度 order by 编号"));
        ASSERT_EQ(numbers.size(), stored.size());
        for (int i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(QString::number(numbers[i]), stored[i]);
            // The stored entries had 1 to 4, so even an unchanged list is written anew with
            // numbers from 5 on.
            EXPECT_GT(numbers[i], 4);
        }
    }
}

TEST_F(Lists, AnEmptyStoredEntryTouchesNoQuestion)
{
    // Older banks and other tools leave Null or '' entries (编号 2 and 3); many questions have no 难度.
    struct Case {
        const char* name;
        QStringList grid;
        bool asks;
        QStringList questions;
    };
    const QStringList all{"1:A", "2:", "3:<null>", "4:B", "5:"};
    // Questions with an empty 难度 belong to no entry. Removing the empty entries may not delete
    // them, and giving entry 2 the text X may not turn question 2 into X.
    const QList<Case> cases = {
        {"both empty entries removed", {"1=A", "4=B"}, false, all},
        {"B removed with them", {"1=A"}, true, {"1:A", "2:", "3:<null>", "5:"}},
        {"both empty entries given a text", {"1=A", "2=X", "3=Y", "4=B"}, false, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from 难度"));
        exec(QStringLiteral("delete from timu"));
        exec(QStringLiteral("delete from sqlite_sequence where name='难度'"));
        for (const QVariant& v : {text("A"), text(nullptr), text(""), text("B")})
            exec(QStringLiteral("insert into 难度 (难度) values (?)"), {v});
        qint64 id = 0;
        for (const QVariant& v : {text("A"), text(""), text(nullptr), text("B"), text("")})
            exec(QStringLiteral("insert into timu (库编号, 难度) values (?, ?)"), {++id, v});
        const ListSavePlan plan = PlanListSave(ProgramBank(), QStringLiteral("难度"), grid(c.grid));
        EXPECT_EQ(plan.asksRemoval(), c.asks);
        // Yes is passed in each case, so a removal that wrongly reached the empty questions would
        // show.
        ApplyListSave(ProgramBank(), plan, true);
        EXPECT_EQ(questions(), c.questions);
        // Strips the number and the sign from each grid item: "2=X" leaves X.
        EXPECT_EQ(list(), QStringList(c.grid).replaceInStrings(QRegularExpression(QStringLiteral("^.*=")), QString()));
    }
}

TEST_F(Lists, RenamedTwiceCarriesOnlyStoredToFinal)
{
    fill();
    // The grid holds only the final text; the plan pairs it with the stored one by 编号.
    const ListSavePlan plan = PlanListSave(ProgramBank(), QStringLiteral("难度"), grid({"1=A2", "2=B", "3=C", "4=D"}));
    // B, C and D are the same in table and grid, so they give no rename.
    EXPECT_EQ(plan.renames, (QList<ListRename>{{"A", "A2"}}));
    ApplyListSave(ProgramBank(), plan, false);
    EXPECT_EQ(questions(), (QStringList{"1:A2", "2:B", "3:C", "4:D", "5:E"}));
}

TEST_F(Lists, AnEmptyEntryStopsTheSaveBeforeAnythingIsWritten)
{
    fill();
    const ListSavePlan plan = PlanListSave(ProgramBank(), QStringLiteral("难度"), grid({"1=A", "2=B", "=", "4=D"}));
    // Grid rows count from 1; 0 stands for no empty entry.
    EXPECT_EQ(plan.emptyRow, 3);
    EXPECT_THROW(ApplyListSave(ProgramBank(), plan, true), Error);
    EXPECT_EQ(list(), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(Lists, AFailureAfterTheTableWasEmptiedKeepsTheList)
{
    fill();
    // Z is the last grid row, so the table is emptied and B and A are inserted before the trigger
    // refuses. The abort undoes only its own statement; the earlier steps come back only if the
    // whole save is one transaction.
    exec(QStringLiteral("create trigger refuse before insert on 难度 when new.难度='Z' begin select raise(abort, 'refused'); end"));
    const ListSavePlan plan = PlanListSave(ProgramBank(), QStringLiteral("难度"), grid({"1=B", "2=A", "=Z"}));
    EXPECT_THROW(ApplyListSave(ProgramBank(), plan, true), Error);
    EXPECT_EQ(list(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(questions(), (QStringList{"1:A", "2:B", "3:C", "4:D", "5:E"}));
    // timu is not an attribute list, so the plan already refuses it.
    EXPECT_THROW(PlanListSave(ProgramBank(), QStringLiteral("timu"), {}), Error);
}

} // namespace
} // namespace quor::test

/*
 * Works out what a save of one attribute list means for the bank, then carries it out.
 * PlanListSave only reads: it matches the stored rows with the grid by number and sorts them into
 * renames and removals, so the caller can ask about questions before anything changes.
 * ApplyListSave takes that plan and, in one transaction, deletes questions, maps renamed texts in
 * timu and refills the table. The plan must be applied to the same state of the table it was made
 * from.
 */
#include "maintenance/ListSavePlan.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"

#include <QSet>

namespace quor {

const QStringList& AttributeListTables()
{
    static const QStringList tables = {QStringLiteral("题型"), QStringLiteral("考试类型"), QStringLiteral("年级"),
                                       QStringLiteral("试题属性"), QStringLiteral("科类"), QStringLiteral("难度")};
    return tables;
}

namespace {

// The bank compares these texts without case; so does the plan.
QString key(const QString& text)
{
    return text.toCaseFolded();
}

// Table names cannot be bound as SQL values, so a name outside the six is refused before it
// reaches a statement.
QString checkedList(OpenBank& bank, const QString& table)
{
    if (!AttributeListTables().contains(table))
        throw Error(QStringLiteral("“%1”不是题库的属性表").arg(table));
    return bank.DBCn.checkedTable(table);
}

} // namespace

ListSavePlan PlanListSave(OpenBank& bank, const QString& table, const QList<ListEntry>& grid)
{
    ListSavePlan plan;
    plan.table = table;
    for (int r = 0; r < grid.size(); ++r) {
        // The first empty text ends planning before the bank is read; such a plan is incomplete,
        // and ApplyListSave refuses it.
        if (grid.at(r).text.isEmpty()) {
            plan.emptyRow = r + 1;
            return plan;
        }
        plan.order << grid.at(r).text;
    }
    const QString t = checkedList(bank, table);
    const QList<QVariantList> rows =
        bank.DBCn.rows(QStringLiteral("select 编号, ") + bank.DBCn.checkedColumn(table, table)
                       + QStringLiteral(" from ") + t + QStringLiteral(" order by 编号"));
    QSet<QString> renamedFrom;
    QSet<QString> held; // stored and final texts of the entries that stay
    for (const ListEntry& e : grid)
        held.insert(key(e.text));
    for (const QVariantList& row : rows) {
        const QString number = row.at(0).toString();
        const QString stored = row.at(1).toString();
        const ListEntry* match = nullptr;
        // Numbers identify entries, not texts, which is how a changed text is recognised as a
        // rename. A new entry has the number "" and matches no stored row.
        for (const ListEntry& e : grid)
            if (e.number == number) {
                match = &e;
                break;
            }
        // A Null or '' entry names no question's value: the questions with an empty attribute are
        // not its questions, so removing or renaming it carries nothing into timu.
        if (!match) {
            if (!stored.isEmpty())
                plan.removed << stored;
            continue;
        }
        // The old text of a renamed entry counts as held too. If one row "A" is removed and a
        // second row "A" becomes "B", the questions with "A" move to "B" and must not be offered
        // for deletion.
        held.insert(key(stored));
        // Two stored rows of one text can map only one way: the first in table order wins.
        if (match->text != stored && !stored.isEmpty() && !renamedFrom.contains(key(stored))) {
            renamedFrom.insert(key(stored));
            plan.renames.append({stored, match->text});
        }
    }
    // A removed text is left out when a remaining entry holds it, and texts differing only in case
    // are listed once.
    for (const QString& text : plan.removed)
        if (!held.contains(key(text)) && !plan.removedUnheld.contains(text, Qt::CaseInsensitive))
            plan.removedUnheld << text;
    return plan;
}

// Deletes, renames, then refills; the commit comes last, so an error in any step leaves the
// function before it.
QList<qint64> ApplyListSave(OpenBank& bank, const ListSavePlan& plan, bool deleteQuestions)
{
    if (plan.emptyRow)
        throw Error(QStringLiteral("第 %1 行内容为空，请输入内容！").arg(plan.emptyRow));
    const QString t = checkedList(bank, plan.table);
    const QString column = bank.DBCn.checkedColumn(QStringLiteral("timu"), plan.table);
    db::Transaction transaction(bank.DBCn);
    if (deleteQuestions) {
        for (const QString& text : plan.removedUnheld)
            DeleteQuestionSet(bank, db::Query(column + QStringLiteral("=?"), {text}));
    }
    if (!plan.renames.isEmpty()) {
        // One statement: every question reads its old value once, so A→B, B→A swaps and chains do not merge.
        QString cases;
        QStringList in;
        QVariantList caseValues;
        QVariantList inValues;
        for (const ListRename& r : plan.renames) {
            cases += QStringLiteral(" when ? then ?");
            caseValues << r.from << r.to;
            in << QStringLiteral("?");
            inValues << r.from;
        }
        // The marks bind in order, the case pairs first. Swapping A and B binds A, B, B, A for the
        // case and A, B for the list. The where clause is essential: a case without else yields
        // null, which would clear every question not being renamed.
        bank.DBCn.execute(QStringLiteral("update timu set ") + column + QStringLiteral(" = case ") + column + cases
                              + QStringLiteral(" end where ") + column + QStringLiteral(" in (")
                              + in.join(QLatin1Char(',')) + QLatin1Char(')'),
                          caseValues + inValues);
        // Only a change of 题型 calls for this follow-up. The questions already hold the new texts,
        // so they are sought by those; the marks can be reused because each rename has one old and
        // one new text.
        if (plan.table.compare(QStringLiteral("题型"), Qt::CaseInsensitive) == 0) {
            QVariantList renamedTo;
            for (const ListRename& r : plan.renames)
                renamedTo << r.to;
            KeepTypeKeys(bank.DBCn,
                         db::Query(QStringLiteral("题型 in (") + in.join(QLatin1Char(',')) + QLatin1Char(')'),
                                   renamedTo));
        }
    }
    // Emptying and refilling gives the entries their numbers in grid order, and the list is read
    // back by 编号, so this is how moved entries keep their place.
    bank.DBCn.execute(QStringLiteral("delete from ") + t);
    QList<qint64> numbers;
    const QString insert = QStringLiteral("insert into ") + t + QStringLiteral(" (")
        + bank.DBCn.checkedColumn(plan.table, plan.table) + QStringLiteral(") values (?)");
    for (const QString& text : plan.order) {
        bank.DBCn.execute(insert, {text});
        // Must be read right after its own insert, since the next insert replaces it.
        numbers << bank.DBCn.lastInsertId();
    }
    transaction.commit();
    return numbers;
}

} // namespace quor

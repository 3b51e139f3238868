// The query windows' statement: rebuilt from the rows, and run into the window's result list.
#include "query/frmquer.h"

#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TypeKeys.h"
#include "core/links/QueryLinks.h"
#include "platform/db/Recordset.h"
#include "platform/db/Typed.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "query/OwnSchema.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quor {

using ui::ErrorScope;

namespace {

// What the engine reports of a typed statement in the window's own words: no retry changes it.
bool isWindowSentence(const QString& text)
{
    return text == db::kTargetExistsText || text == db::kNumbersUsedUpText || text == db::kDiskFullText
        || text == db::kMomentCheckText || text == db::kUsedNumberText || text == db::NoNextNumberText(MaxItemId);
}

// True when timu has a column named rowid: the search index's build and triggers take its values
// for the rows' numbers.
bool rowNumbersHidden(db::Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_xinfo('timu') WHERE lower(name) = 'rowid'"))
               .toInt()
        > 0;
}

} // namespace

QList<ConditionRow> frmquer::conditionRows() const
{
    QList<ConditionRow> rows;
    rows.reserve(ConditionRowCount);
    for (int k = 0; k < ConditionRowCount; ++k)
        rows.append({TextCX[k]->text(), Check3[k]->isChecked()});
    return rows;
}

ConditionOptions frmquer::conditionOptions() const
{
    ConditionOptions o;
    o.fuzzy = Check4->isChecked();
    // "各项条件同时满足": ticked, every row must hold.
    o.anyRow = !Check1->isChecked();
    o.useSeparator = CheckFGF->isChecked();
    o.separator = TextFGF->text();
    return o;
}

void frmquer::sqlCMD()
{
    ConditionSql next = BuildConditionSql(m_table, conditionRows(), conditionOptions());
    if (next.isEmpty()) {
        if (!m_built.isEmpty() && Text1->toPlainText() == m_builtBox)
            Text1->clear();
        m_built = {};
        m_builtBox.clear();
        return;
    }
    m_built = std::move(next);
    Text1->setPlainText(m_built.text);
    m_builtBox = Text1->toPlainText(); // as the box gives it back (it turns some blanks into plain ones)
}

void frmquer::Check1_Click()
{
    sqlCMD();
}

void frmquer::Check2_Click()
{
    const bool all = Check2->isChecked();
    for (int k = 0; k < ConditionRowsUsed; ++k)
        Check3[k]->setChecked(all); // each change rebuilds through its own click
    sqlCMD();
}

void frmquer::Check3_Click(int)
{
    sqlCMD();
}

void frmquer::Check4_Click()
{
    sqlCMD();
}

void frmquer::Command1_Click()
{
    if (m_bank.DBCn.isOpen() && openBank(m_bank) != m_loadedBank) {
        // Loaded before this bank: the rows may name fields it lacks. The statement is built anew.
        Form_Load();
        sqlCMD();
    }
    const QString boxText = Text1->toPlainText();
    if (boxText.trimmed().isEmpty())
        return; // nothing to run
    const QString proc = procedure("Private Sub Command1_Click()");

    // The built statement runs with its values bound; anything else is the user's own statement.
    db::Query statement;
    bool changesData = false;
    bool ready = false;
    bool refused = false;
    db::TypedVerdict verdict = db::TypedVerdict::Allowed;
    ErrorScope::run(proc, [&] {
        if (!m_built.isEmpty() && boxText == m_builtBox) {
            if (!m_built.error.isEmpty())
                throw Error(m_built.error);
            statement = m_built.query;
        } else {
            // What would leave a bank the program refuses to open, or break the open one or what
            // the program keeps in it, is refused before it runs.
            verdict = db::judgeTypedStatement(m_bank.DBCn, boxText, BankOwnSchema());
            refused = verdict != db::TypedVerdict::Allowed;
            if (refused)
                return;
            changesData = !m_bank.DBCn.isQuery(boxText); // prepared only; more than one statement is refused
            statement = db::Query(boxText);
        }
        ready = true;
    });
    if (verdict == db::TypedVerdict::ReservedName)
        ui::MsgBox(typedNameRefused());
    else if (verdict == db::TypedVerdict::ReservedColumnRenamed)
        ui::MsgBox(kReservedColumnRenamed);
    else if (refused)
        ui::MsgBox(kTypedRefused);
    if (!ready)
        return;
    if (changesData
        && ui::question(QStringLiteral("当前执行的SQL语句可能会破坏数据库，是否执行？"), QStringLiteral("危险提示"))
               != ui::Answer::Yes)
        return;

    Command1->setEnabled(false);
    db::Recordset& rs = resultSet();
    int changed = -1;
    refused = false;
    QString refusal; // the engine's sentence, shown as the window's own refusals are
    bool hidden = false;
    ErrorScope::run(proc, [&](ErrorScope& s) {
        s.step([&] { CloseRS(rs); });
        if (!changesData) {
            s.step([&] { changed = rs.open(m_bank.DBCn, statement); });
        } else {
            // A change of the schema is judged by the schema it leaves, and undone when that fails.
            s.step([&] { hidden = rowNumbersHidden(m_bank.DBCn); });
            s.step([&] {
                try {
                    // Nor may it write a file the program gives meaning to, nor leave numbers the
                    // store or the program cannot take.
                    const std::optional<int> n = db::runTypedChange(m_bank.DBCn, boxText, BankTypedSchema(m_bank));
                    refused = !n;
                    changed = n.value_or(-1);
                } catch (const db::TargetRefused& e) {
                    refusal = e.text();
                } catch (const db::DbError& e) {
                    if (!isWindowSentence(e.text()))
                        throw;
                    refusal = e.text();
                }
            });
        }
        // Another tool's column named rowid gone: the index made on its values is made anew.
        if (hidden && changed >= 0 && SearchIndexInUse(m_bank.DBCn))
            s.step([&] {
                if (!rowNumbersHidden(m_bank.DBCn))
                    BuildSearchIndex(m_bank.DBCn);
            });
        // A typed statement may write anything, as another program may (a text without its index
        // terms, a trigger gone): what is kept beside the rows is checked again before it is used.
        if (changesData)
            s.step([&] { m_bank.DBCn.noteForeignWrite(); });
        // A typed statement may write any type: its rows' order keys follow.
        if (changesData && changed >= 0 && !rs.isOpen() && HasTypeKeys(m_bank.DBCn))
            s.step([&] { RepairTypeKeys(m_bank.DBCn); });
    });
    if (refused) {
        ui::MsgBox(kTypedRefused);
    } else if (!refusal.isEmpty()) {
        ui::MsgBox(refusal);
    } else if (!rs.isOpen()) {
        if (changed >= 0)
            ui::MsgBox(QStringLiteral("SQL语句已执行，%1 条记录被修改。").arg(changed));
    } else if (rs.recordCount() > 0) {
        deliverResult();
    } else {
        ui::MsgBox(QStringLiteral("没有找到匹配的题目！"));
    }
    Command1->setEnabled(true);
}

// The receiving window shows the list; until it exists, the count is all there is to show.
void frmquer::deliverResult()
{
    const QueryLinks& hooks = queryLinks();
    const std::function<void()>& show = m_kind == Kind::Questions ? hooks.showQuestionList : hooks.showPaperList;
    if (!show) {
        ui::MsgBox(QStringLiteral("找到 %1 条记录。").arg(resultSet().recordCount()));
        return;
    }
    showMinimized();
    show();
}

} // namespace quor

/*
 * Stores slot cells as named rows in 自动组卷设置 and reads them back by name. The list's own two texts
 * never pass as names: they are left out of the entries read from the bank, reported as existing
 * and loaded as nothing. Saving rests on SchemeExists, which the prompt loop asks first and
 * SaveScheme asks again inside its transaction.
 */
#include "assembly/AutoSchemes.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"

namespace quor {

namespace {

// The scheme list's own texts: a scheme under one of them could never be chosen from the list.
bool isListText(const QString& name)
{
    return name == kSchemePromptEntry || name == kSchemeBoxText;
}

// An empty cell is kept as the empty text, never as Null.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

QStringList SchemeListEntries(OpenBank& bank)
{
    // The prompt entry goes in before the bank is read, so the list is never empty.
    QStringList entries{kSchemePromptEntry};
    // A bank may hold a scheme saved under the list's own texts before they were refused.
    const QVariantList names =
        bank.DBCn.column(QStringLiteral("select distinct szm from 自动组卷设置 where szm is not null "
                                        "and szm not in (?, ?) order by szm collate zh"),
                         {kSchemePromptEntry, kSchemeBoxText});
    for (const QVariant& name : names)
        entries << name.toString();
    return entries;
}

bool SchemeExists(OpenBank& bank, const QString& name)
{
    // Answered without asking the bank, so SaveScheme refuses these texts even when no row bears
    // them.
    if (isListText(name))
        return true;
    return bank.DBCn.scalar(QStringLiteral("select count(*) from 自动组卷设置 where szm=?"), {name}).toInt() > 0;
}

std::vector<SlotCells> LoadScheme(OpenBank& bank, const QString& name)
{
    std::vector<SlotCells> slotCells;
    // The list's own entries are never names.
    if (isListText(name))
        return slotCells;
    const QList<QVariantList> rows = bank.DBCn.rows(QStringLiteral("select 题型, 出题范围, 考试类型, 难度, 知识点 "
                                                                   "from 自动组卷设置 where szm=? order by 序号, 编号"),
                                                    {name});
    slotCells.reserve(size_t(rows.size()));
    // Cells are filled by position: the select's column order must stay that of SlotCells' fields.
    for (const QVariantList& r : rows)
        slotCells.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
    return slotCells;
}

void SaveScheme(OpenBank& bank, const QString& name, const std::vector<SlotCells>& slotCells)
{
    db::Transaction transaction(bank.DBCn);
    // Checked before the first insert, so a taken name throws with nothing written and two
    // schemes' rows never mix.
    if (SchemeExists(bank, name))
        throw Error(kSchemeNameTaken);
    int no = 0;
    // Three slots get 序号 1, 2 and 3, the order LoadScheme sorts by. An empty list inserts nothing,
    // so the name still does not exist afterwards.
    for (const SlotCells& s : slotCells)
        bank.DBCn.execute(QStringLiteral("insert into 自动组卷设置 (szm, 序号, 题型, 出题范围, 考试类型, 难度, 知识点) "
                                         "values (?, ?, ?, ?, ?, ?, ?)"),
                          {name, ++no, text(s.type), text(s.range), text(s.examType), text(s.difficulty),
                           text(s.points)});
    transaction.commit();
}

std::optional<QString> SaveSchemeByPrompt(OpenBank& bank, const std::vector<SlotCells>& slotCells,
                                          const std::function<std::optional<QString>()>& prompt,
                                          const std::function<void(const QString&)>& taken)
{
    for (;;) {
        const std::optional<QString> name = prompt();
        if (!name)
            return std::nullopt;
        // A name taken between this test and the save makes SaveScheme throw to the caller instead
        // of prompting again.
        if (SchemeExists(bank, *name)) {
            taken(kSchemeNameTaken);
            continue;
        }
        SaveScheme(bank, *name, slotCells);
        return name;
    }
}

QString SchemeSavedText(const QString& name)
{
    return kSchemeSavedPrefix + QStringLiteral("\n\n") + name;
}

} // namespace quor

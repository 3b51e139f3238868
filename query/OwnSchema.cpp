#include "query/OwnSchema.h"

#include "core/bank/Module1.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/StoreJournal.h"
#include "platform/db/Database.h"
#include "platform/os/Paths.h"

#include <cstdio>

namespace quor {

namespace {

// The template's indexes (MYTK.dll.sql); the program adds some of them to an older bank.
const char* const kTemplateIndexes[] = {"timu_章节",       "timu_知识点",   "timu_题型",        "timu_题型序",
                                        "timu_试题来源",   "timu_升级包",   "timu_条件",        "sjk_年级",
                                        "sjk_考试类型",    "sjk_时间",      "sjk_试题来源",     "组卷_试卷名",
                                        "投影片_幻灯片名", "组卷设置_szm",  "自动组卷设置_szm", "章节_教材版本",
                                        "章节_原节",       "知识点_知识点", "整卷_考试类型"};

// The columns of each of the template's tables, in order; none when the template cannot be read
// (then every column of those tables counts as the program's).
QHash<QString, QStringList> templateColumns()
{
    QHash<QString, QStringList> out;
    try {
        db::Database tk;
        tk.openReadOnly(os::resolveNoCase(os::appDir(), QStringLiteral("MYTK.dll")), true);
        for (const QString& table : BankTables())
            out.insert(table, tk.columns(table));
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "quor: the bank template cannot be read: %s\n", qPrintable(e.text()));
        out.clear();
    }
    return out;
}

} // namespace

const db::OwnSchema& BankOwnSchema()
{
    static const db::OwnSchema own = [] {
        db::OwnSchema s;
        s.objects = BankTables();
        for (const char* name : kTemplateIndexes)
            s.objects << QString::fromUtf8(name);
        // The index with its tables and triggers, and the store's notes: the program's to write.
        s.keptTables = SearchIndexTables() + QStringList{kRecordNotesTable, QStringLiteral("tkbz")};
        s.objects << SearchIndexTables() << SearchIndexTriggers() << kRecordNotesTable;
        // A column another tool added to a template table is the teacher's.
        s.columns = templateColumns();
        s.shapes.insert(kRecordNotesTable, RecordNotesSchema());
        return s;
    }();
    return own;
}

} // namespace quor

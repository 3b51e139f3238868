#include "query/OwnSchema.h"

#include "core/bank/StoreJournal.h"
#include "core/bank/SearchIndex.h"

namespace quor {

namespace {

// The template's tables and indexes (MYTK.dll.sql); the program adds some of the indexes to an
// older bank.
const char* const kTemplateTables[] = {"tkbz",         "timu",     "sjk",    "组卷", "投影片",   "组卷设置",
                                       "自动组卷设置", "章节",     "知识点", "整卷", "dtxx",     "题型",
                                       "难度",         "考试类型", "年级",   "科类", "试题属性", "升级"};
const char* const kTemplateIndexes[] = {"timu_章节",       "timu_知识点",   "timu_题型",        "timu_题型序",
                                        "timu_试题来源",   "timu_升级包",   "timu_条件",        "sjk_年级",
                                        "sjk_考试类型",    "sjk_时间",      "sjk_试题来源",     "组卷_试卷名",
                                        "投影片_幻灯片名", "组卷设置_szm",  "自动组卷设置_szm", "章节_教材版本",
                                        "章节_原节",       "知识点_知识点", "整卷_考试类型"};

} // namespace

const db::OwnSchema& BankOwnSchema()
{
    static const db::OwnSchema own = [] {
        db::OwnSchema s;
        for (const char* name : kTemplateTables)
            s.objects << QString::fromUtf8(name);
        for (const char* name : kTemplateIndexes)
            s.objects << QString::fromUtf8(name);
        // The index, the engine's tables of it, and the program's tables and triggers beside it.
        QStringList search{kSearchIndex, kSearchIndexState};
        for (const char* suffix : {"_data", "_idx", "_content", "_docsize", "_config", "_replaced"})
            search << kSearchIndex + QLatin1String(suffix);
        s.keptTables = search + QStringList{kRecordNotesTable, QStringLiteral("tkbz")};
        for (const char* trigger : {"_insert", "_delete", "_update", "_replace"})
            search << kSearchIndex + QLatin1String(trigger);
        s.objects << search << kRecordNotesTable;
        return s;
    }();
    return own;
}

} // namespace quor

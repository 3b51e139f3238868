#pragma once
// The pick lists of a bank: the small tables named like the column they serve, whose 编号 gives the
// list order and whose column named like the table holds the value. Windows read them in more than
// one way; each way is named here so that two windows reading one list differently say so.
#include <QList>
#include <QString>
#include <QVariantList>

namespace quor {

struct OpenBank;

enum class AttributeTable { Type, Difficulty, Grade, ExamType, Course, Attribute };

// 题型, 难度, 年级, 考试类型, 科类, 试题属性.
QString AttributeTableName(AttributeTable which);

enum class AttributeSort {
    ByNumber,        // every row in 编号 order, repeats kept (select X from X order by 编号)
    ChineseDistinct, // each value once, in Chinese order (select distinct … order by X collate zh)
};

enum class AttributeDrop {
    Nothing,         // Nulls and "" kept
    Nulls,           // Nulls left out, "" kept
    NullsAndEmpties, // Nulls and values whose text is "" left out
};

// Who reads what: the paper set-up's 题型 list, the 题型 cells of the automatic assembly and of
// the original-paper library: ByNumber, Nothing; the paper set-up's 考试类型 box: ByNumber,
// NullsAndEmpties; the query windows' lists (难度, 年级, 题型, 考试类型, 科类): ByNumber, Nulls; the
// automatic assembly's 难度 cells: ChineseDistinct, NullsAndEmpties; the original-paper library's
// other cells: ChineseDistinct, Nulls.
QVariantList AttributeValues(OpenBank& bank, AttributeTable which, AttributeSort sort, AttributeDrop drop);

// The second field of every row in 编号 order (select * from X order by 编号), Nulls kept: how the
// paper trees read their groups (年级, 考试类型). In every bank the program makes that field is
// the column named like the table.
QVariantList AttributeRows(OpenBank& bank, AttributeTable which);

// The same second fields of a pick list the bank names (a question column's name, checked against
// the schema), visited in a recordset as the main window reads them: in 编号 order (its edit list),
// or AsStored, in the table's own order (its 题型 box).
enum class RowOrder { ByNumber, AsStored };
QVariantList AttributeRows(OpenBank& bank, const QString& table, RowOrder order);

// The main window's lists of the other tables, as the engine gives them (Nulls and repeats kept).
QVariantList ChapterEditions(OpenBank& bank); // distinct 教材版本, Chinese order
QVariantList ChapterNames(OpenBank& bank);    // distinct 章, Chinese order
// Distinct 节 in Chinese order; with a chapter, that chapter's 节 (repeats kept), its 章 of any case.
QVariantList ChapterSections(OpenBank& bank, const QString& chapter);
QVariantList KnowledgePointNames(OpenBank& bank); // every 知识点, Chinese order
// 教材版本, 章, 节 of every 章节 row in 编号 order (the chapter trees).
QList<QVariantList> ChapterRows(OpenBank& bank);

// The main window's exam-type tree in one read: per 考试类型 row (0, 编号, 考试类型, its 整卷 count),
// then (1, 0, Null, count) of the papers whose type is not listed; that row comes also for an empty
// list, with count 0 (the tree then shows no group at all). Types compare as db::textEquals does.
QList<QVariantList> ExamTypeGroups(OpenBank& bank);
// The 试题来源 of a group's papers: of one exam type and all papers newest first, the unlisted
// ones (Others) in 编号 order.
enum class PaperGroup { OfType, Others, All };
QVariantList PaperSources(OpenBank& bank, PaperGroup group, const QVariant& examType = {});

} // namespace quor

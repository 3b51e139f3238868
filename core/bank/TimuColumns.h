#pragma once
// The columns of the question table timu by position. sjk (the original papers) has the same
// columns in the same order. The code addresses them by position, not by name, because a bank
// may name them its own way (FieldNames holds the open bank's names): column c of the question
// grid shows column c, row c of the query window's conditions searches it, settings entry c
// (DFTSet, 0 to 28) holds its shown flag and width.
namespace quor {

enum TimuColumn {
    colId = 0,                // 库编号, the key
    colEdition = 1,           // 教材版本
    colChapter = 2,           // 章
    colSection = 3,           // 节
    colQuestionNo = 4,        // 题号
    colQuestionCount = 5,     // 题数
    colType = 6,              // 题型
    colQuestionText = 7,      // 题目文本, the question's plain text
    colAnswerText = 8,        // 答案文本, the answer's plain text
    colPoints = 9,            // 知识点 (may list several)
    colQuestionNoLetter = 10, // 题号字母
    colDifficulty = 11,       // 难度
    colTime = 12,             // 时间
    colRegion = 13,           // 地区
    colExamType = 14,         // 考试类型
    colGrade = 15,            // 年级
    colCourse = 16,           // 科类
    colLastUse = 17,          // 最后引用, date and time of the last use; null = never used
    colUseCount = 18,         // 引用次数
    colSource = 19,           // 试题来源
    colCustom1 = 20,          // 自定义1
    colCustom2 = 21,          // 自定义2
    colEntered = 22,          // 录入时间
    colUpdated = 23,          // 更新时间
    colPackage = 24,          // 升级包, the update package the question came with
    colAttribute = 25,        // 试题属性
    colCustom3 = 26,          // 自定义3
    colPackageNo = 27,        // 升级包序号
    colCustom4 = 28,          // 自定义4
};
// Columns 0 to 28; a bank with fewer is refused when it opens.
inline constexpr int TimuColumnCount = 29;
// Columns 0 to 26 are the user's: shown, sized, sorted by and searched. 27 and 28 belong to the
// update packages: the grid keeps them hidden, the settings and the query window leave them out.
inline constexpr int TimuUserColumns = 27;

// Which columns hold numbers. The schema (MYTK.dll.sql) declares 0 INTEGER, 4, 5, 18, 27 and 28
// NUMERIC, 17, 22 and 23 DATETIME, the rest TEXT. Three uses read that differently:
//
// - Sorting the grid by a header click (IsSortedAsNumber): the numeric columns and 最后引用 sort
//   by each cell's leading number. A date text "2024-03-01 08:00:00" thus sorts by its year only,
//   as the grid always did; 录入时间 and 更新时间 sort as text, which is date order for that text.
// - Storing an edited cell (IsStoredAsNumber, IsStoredAsDate): only columns 1 to 28 are edited, so
//   the key is not among the numbers; the three DATETIME columns take a checked date. 最后引用
//   counts as a date there because the usage filters of assembly read it as one.
// - Query conditions (IsQueriedAsNumber): only 库编号, 题号 and 题数 take number words with their
//   own comparison (>5, <=100). 最后引用, 引用次数 and the dates are matched as text like every other
//   row, so 模糊搜索 finds a fragment such as 2024; an exact word still finds a stored number, as
//   SQLite compares the text with a NUMERIC column as a number. 27 and 28 are not searched.
constexpr bool IsSortedAsNumber(int col)
{
    return col == colId || col == colQuestionNo || col == colQuestionCount || col == colLastUse
           || col == colUseCount || col == colPackageNo || col == colCustom4;
}
constexpr bool IsStoredAsNumber(int col)
{
    return col == colQuestionNo || col == colQuestionCount || col == colUseCount || col == colPackageNo
           || col == colCustom4;
}
constexpr bool IsStoredAsDate(int col)
{
    return col == colLastUse || col == colEntered || col == colUpdated;
}
constexpr bool IsQueriedAsNumber(int col)
{
    return col == colId || col == colQuestionNo || col == colQuestionCount;
}

} // namespace quor

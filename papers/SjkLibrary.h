#pragma once
// The original-paper library's logic without its window: the rows of its three trees and the
// listing each node asks for, the rows of a listing as the grid shows them, deleting papers, the
// pick lists of the grid's in-cell editors and storing an edited cell into the bank.
// Every statement runs on DBCn with its values bound.
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace quor::db {
class Recordset;
}

namespace quor {
struct OpenBank;
}

namespace quor::papers {

inline const QString kNotSet = QStringLiteral("（未设定）");
inline const QString kFirstTerm = QStringLiteral("第一学期");
inline const QString kSecondTerm = QStringLiteral("第二学期");
inline const QString kGradeRoot = QStringLiteral("年级");
inline const QString kExamTypeRoot = QStringLiteral("考试类型");
inline const QString kExamTimeRoot = QStringLiteral("考试时间");

// The grid: 29 columns; the listing leaves 7 and 8 (the documents' plain texts) and 28 (the edit
// marker) empty.
inline constexpr int kSjkCols = 29;
inline constexpr int kSjkMarkCol = 28;

enum class SjkTree { Grade, ExamType, ExamTime };

// A node and its children, as the window's tree shows it. tag is the grade text the terms carry.
struct SjkNode {
    QString text;
    bool bold = false;
    bool expanded = false;
    QString tag;
    std::vector<SjkNode> children;
};

// The tree's root with one child per value and "（未设定）" last: grades from 年级 in 编号 order
// (bold, expanded, each with its two terms), exam types from 考试类型 in 编号 order, the distinct
// non-empty exam times of sjk, latest first.
SjkNode SjkTreeRows(OpenBank& bank, SjkTree tree);
// Rebuilds the tree widget from the root (bold, expanded, the tag as the item's data); the root is
// scrolled into view and expanded.
void FillSjkTree(QTreeWidget* widget, const SjkNode& root);
// The item's tag as FillSjkTree keeps it.
QString SjkNodeTag(const QTreeWidgetItem* item);

// The listing of a node: every paper for a root; for "（未设定）" the papers without a value (Null
// or empty text); for a grade or a term both namings of the junior grades (初二 / 八年级); otherwise
// the papers holding the node's text. An exam type that is no entry of 考试类型 (a title's "期中")
// is listed under each entry it begins ("期中考试"), or under "（未设定）" when it begins none. Ordered
// by 库编号.
db::Query SjkNodeQuery(SjkTree tree, const QString& text, const QString& tag, bool isRoot);
// Every paper of the bank, ordered by 库编号.
db::Query SjkAllQuery();
// t1 with 初一/初二/初三 replaced by 七年级/八年级/九年级.
QString OtherGradeName(const QString& t1);

// The rows of rs from its current record to its end, each of kSjkCols texts: field j in column j
// (Null as empty text), columns 7, 8 and 28 empty.
std::vector<QStringList> SjkListingRows(db::Recordset& rs);

// Deletes the sjk row of paper id; its documents stay in the store. Returns 1 when a row went, 0
// when there was none.
int DeleteSjkPaper(OpenBank& bank, qint64 id);
// Deletes the rows of these papers in one transaction: a failure leaves every row. Returns the
// number of rows deleted (ids without a row count for nothing).
int DeleteSjkPapers(OpenBank& bank, const QList<qint64>& ids);

// In-cell editors: columns 0, 7, 8 and 28 open none; the columns with a pick list.
bool SjkColumnEditable(int col);
bool SjkColumnHasList(int col);
// The pick list of col, Null values skipped: 教材版本, 章 and 节 (only the chapter's sections when
// chapter is not empty) of 章节, 题型 in 编号 order with its repeats, the distinct values of the
// lookup tables 知识点, 难度, 考试类型, 年级, 科类, 试题属性 in Chinese order. Empty for other columns.
QStringList SjkPickList(OpenBank& bank, int col, const QString& chapter);

// Stores text into column col of every paper of ids in one transaction, by the rules of
// SaveEditCell: number columns the leading number, date columns a date, others the text as typed.
// nullopt when col is a date column and text no date (nothing stored). Otherwise the values the
// bank now holds, as cell texts, one per id. Throws what fails (nothing stored then).
std::optional<QStringList> StoreSjkEdit(OpenBank& bank, const QList<qint64>& ids, int col, const QString& text);

} // namespace quor::papers

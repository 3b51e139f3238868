/*
 * Works on the table sjk: it builds trees for choosing papers, the queries behind their nodes, the
 * rows of a listing, and deletes and cell edits. SjkTreeRows makes the nodes and FillSjkTree puts
 * them into a widget; a node's text and tag, the latter read by SjkNodeTag, then go to
 * SjkNodeQuery, which selects its papers. The label kNotSet links both ends, as it is the text of
 * a node and also switches the query to papers without a usable value. Deletes and edits address
 * papers by 库编号.
 */
#include "papers/SjkLibrary.h"

#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "core/bank/CellText.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/Module1.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTreeWidget>

namespace quor::papers {

namespace {

constexpr int kTagRole = Qt::UserRole;

// SjkListingRows reads fields by position, so the column order of sjk has to agree with the col
// constants.
const QString kSelectAll = QStringLiteral("select * from sjk");
const QString kOrder = QStringLiteral(" order by 库编号");

QStringList texts(const QVariantList& column)
{
    QStringList out;
    out.reserve(column.size());
    // Null values are skipped here, so the result can be shorter than the column; empty texts
    // stay.
    for (const QVariant& v : column)
        if (!v.isNull())
            out << CellText(v);
    return out;
}

SjkNode node(const QString& text, bool bold = false, bool expanded = false, const QString& tag = QString())
{
    SjkNode n;
    n.text = text;
    n.bold = bold;
    n.expanded = expanded;
    n.tag = tag;
    return n;
}

QTreeWidgetItem* addItem(QTreeWidget* widget, QTreeWidgetItem* parent, const SjkNode& n)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(widget);
    item->setText(0, n.text);
    if (n.bold) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
    }
    // Without a tag no data is set, and SjkNodeTag then returns an empty string.
    if (!n.tag.isEmpty())
        item->setData(0, kTagRole, n.tag);
    // Calls itself for each child, so a node tree of any depth is copied; only the root is created
    // with a null parent.
    for (const SjkNode& child : n.children)
        addItem(widget, item, child);
    item->setExpanded(n.expanded);
    return item;
}

// "where col=?" for a value, or Null / empty text for "（未设定）".
db::Query valueQuery(const QString& column, const QString& text)
{
    if (text == kNotSet)
        return db::Query(kSelectAll + QStringLiteral(" where %1 is null or %1=''").arg(column) + kOrder);
    // The value is bound, but the column name is pasted into the SQL, so it must be a fixed name
    // and not input.
    return db::Query(kSelectAll + QStringLiteral(" where %1=?").arg(column) + kOrder, {text});
}

// Papers stored from a title carry its short word ("期中"), the bank's entry is longer ("期中考试"):
// a kind that is no entry itself goes under each entry it begins, a kind that begins none goes
// under "（未设定）", so that every paper is under a node.
db::Query examTypeQuery(const QString& text)
{
    if (text == kNotSet)
        return db::Query(
            kSelectAll
            + QStringLiteral(" where 考试类型 is null or 考试类型='' or not exists (select 1 from 考试类型 t"
                             " where t.考试类型=sjk.考试类型"
                             " or substr(t.考试类型,1,length(sjk.考试类型))=sjk.考试类型)")
            + kOrder);
    // For the node "期中考试" a paper stored as "期中" is found, because the first two characters of the
    // entry equal it. If "期中" is an entry of its own, "not in" keeps the paper out of this node.
    // The test for an empty text is needed because an empty text begins every entry. text is bound
    // twice, once for each placeholder.
    return db::Query(kSelectAll
                         + QStringLiteral(
                             " where 考试类型=? or (考试类型<>'' and substr(?,1,length(考试类型))=考试类型"
                             " and 考试类型 not in (select 考试类型 from 考试类型 where 考试类型 is not null))")
                         + kOrder,
                     {text, text});
}

// Packs the ids into one JSON text such as "[3,8]", so a single placeholder serves a list of any
// length. No ids give "[]", which matches no paper.
QString idList(const QList<qint64>& ids)
{
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace

SjkNode SjkTreeRows(OpenBank& bank, SjkTree tree)
{
    SjkNode root;
    root.bold = true;
    root.expanded = true;
    switch (tree) {
    case SjkTree::Grade: {
        root.text = kGradeRoot;
        for (const QVariant& value : AttributeRows(bank, AttributeTable::Grade)) {
            const QString grade = CellText(value);
            SjkNode g = node(grade, true, true);
            // The term nodes show only the term, so the grade travels as their tag and
            // SjkNodeQuery joins the two. The grade node itself has no tag; its query looks for
            // the bare grade.
            g.children.push_back(node(kFirstTerm, false, false, grade));
            g.children.push_back(node(kSecondTerm, false, false, grade));
            root.children.push_back(std::move(g));
        }
        root.children.push_back(node(kNotSet, true));
        break;
    }
    case SjkTree::ExamType:
        root.text = kExamTypeRoot;
        for (const QVariant& value : AttributeRows(bank, AttributeTable::ExamType))
            root.children.push_back(node(CellText(value)));
        root.children.push_back(node(kNotSet));
        break;
    case SjkTree::ExamTime:
        root.text = kExamTimeRoot;
        // The times come from the papers themselves, not from a list. Null and empty ones are left
        // out here because the kNotSet node below covers them.
        for (const QVariant& t : bank.DBCn.column(QStringLiteral(
                 "select distinct 时间 from sjk where 时间 is not null and 时间<>'' order by 时间 desc")))
            root.children.push_back(node(CellText(t)));
        root.children.push_back(node(kNotSet));
        break;
    }
    return root;
}

void FillSjkTree(QTreeWidget* widget, const SjkNode& root)
{
    widget->clear();
    QTreeWidgetItem* top = addItem(widget, nullptr, root);
    // Opens the root even if root.expanded is false.
    top->setExpanded(true);
    widget->scrollToItem(top);
}

QString SjkNodeTag(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kTagRole).toString() : QString();
}

// Replaces in one direction only: "初二上" becomes "八年级上", while a text that already says "八年级" comes
// back unchanged.
QString OtherGradeName(const QString& t1)
{
    QString t2 = t1;
    t2.replace(QStringLiteral("初一"), QStringLiteral("七年级"));
    t2.replace(QStringLiteral("初二"), QStringLiteral("八年级"));
    t2.replace(QStringLiteral("初三"), QStringLiteral("九年级"));
    return t2;
}

db::Query SjkAllQuery()
{
    return db::Query(kSelectAll + kOrder);
}

db::Query SjkNodeQuery(SjkTree tree, const QString& text, const QString& tag, bool isRoot)
{
    // Tested first because the root's text is a heading and not a value stored in any column.
    if (isRoot)
        return SjkAllQuery();
    switch (tree) {
    case SjkTree::Grade: {
        if (text == kNotSet)
            return valueQuery(QStringLiteral("年级"), text);
        const QString t1 = tag + text;
        // A paper is found under either spelling of the grade. When OtherGradeName changes
        // nothing, both tests compare the same value.
        return db::Query(kSelectAll + QStringLiteral(" where 年级=? or 年级=?") + kOrder, {t1, OtherGradeName(t1)});
    }
    case SjkTree::ExamType:
        return examTypeQuery(text);
    case SjkTree::ExamTime:
        return valueQuery(QStringLiteral("时间"), text);
    }
    return SjkAllQuery();
}

// Reads from the recordset's current record to its end and leaves it at eof, so a caller must
// reposition it before reading again.
std::vector<QStringList> SjkListingRows(db::Recordset& rs)
{
    std::vector<QStringList> rows;
    if (!rs.isOpen())
        return rows;
    const int fields = std::min(rs.fieldCount(), kSjkMarkCol);
    // The current record is included: with 10 records and position 4 this gives 7.
    const int left = rs.recordCount() - rs.absolutePosition() + 1;
    // A negative count must not reach reserve, where it would turn into a huge unsigned size and
    // throw.
    if (left <= 0 || rs.eof())
        return rows;
    rows.reserve(left);
    rs.readAhead(left);
    while (!rs.eof()) {
        QStringList r;
        r.reserve(kSjkCols);
        // Every row gets kSjkCols texts. The question and answer columns, and those from
        // kSjkMarkCol on, stay empty, so column numbers still match the table.
        for (int j = 0; j < kSjkCols; ++j)
            r << (j < fields && j != colQuestionText && j != colAnswerText ? CellText(rs.value(j)) : QString());
        rows.push_back(std::move(r));
        rs.moveNext();
    }
    return rows;
}

int DeleteSjkPaper(OpenBank& bank, qint64 id)
{
    db::Transaction transaction(bank.DBCn);
    const int n = bank.DBCn.execute(QStringLiteral("delete from sjk where 库编号=?"), {id});
    transaction.commit();
    return n;
}

int DeleteSjkPapers(OpenBank& bank, const QList<qint64>& ids)
{
    db::Transaction transaction(bank.DBCn);
    // One statement removes all the papers; ids that are not in sjk are passed over and do not add
    // to the count.
    const int n = bank.DBCn.execute(QStringLiteral("delete from sjk where 库编号 in (select value from json_each(?))"),
                                    {idList(ids)});
    transaction.commit();
    return n;
}

bool SjkColumnEditable(int col)
{
    // Refuses column 0, the columns from kSjkMarkCol on, and the two columns whose cells
    // SjkListingRows leaves blank.
    return col > 0 && col < kSjkMarkCol && col != colQuestionText && col != colAnswerText;
}

bool SjkColumnHasList(int col)
{
    // These columns are the ones with a case in SjkPickList; a column added to one switch needs
    // adding to the other, or its list is missing or empty.
    switch (col) {
    case colEdition: case colChapter: case colSection: case colType: case colPoints:
    case colDifficulty: case colExamType: case colGrade: case colCourse: case colAttribute:
        return true;
    default:
        return false;
    }
}

QStringList SjkPickList(OpenBank& bank, int col, const QString& chapter)
{
    // The lookup tables named like their column: DISTINCT in Chinese order, as the old engine gave it.
    auto distinct = [&bank](AttributeTable table) {
        return texts(AttributeValues(bank, table, AttributeSort::ChineseDistinct, AttributeDrop::Nulls));
    };
    switch (col) {
    case colEdition:
        return texts(bank.DBCn.column(QStringLiteral(
            "select distinct 教材版本 from 章节 where 教材版本 is not null order by 教材版本 collate zh")));
    case colChapter:
        return texts(bank.DBCn.column(
            QStringLiteral("select distinct 章 from 章节 where 章 is not null order by 章 collate zh")));
    case colSection:
        // Only the chapter narrows the sections, not the edition: a chapter name used by several
        // editions gives the sections of all of them.
        if (!chapter.isEmpty())
            return texts(bank.DBCn.column(
                QStringLiteral("select distinct 节 from 章节 where 章=? and 节 is not null order by 节 collate zh"),
                {chapter}));
        return texts(bank.DBCn.column(
            QStringLiteral("select distinct 节 from 章节 where 节 is not null order by 节 collate zh")));
    case colType:
        // The types keep the order of their numbers instead of the Chinese order. AttributeValues
        // drops nothing here, but texts() still skips Null.
        return texts(AttributeValues(bank, AttributeTable::Type, AttributeSort::ByNumber, AttributeDrop::Nothing));
    case colPoints:
        return texts(bank.DBCn.column(
            QStringLiteral("select distinct 知识点 from 知识点 where 知识点 is not null order by 知识点 collate zh")));
    case colDifficulty: return distinct(AttributeTable::Difficulty);
    case colExamType: return distinct(AttributeTable::ExamType);
    case colGrade: return distinct(AttributeTable::Grade);
    case colCourse: return distinct(AttributeTable::Course);
    case colAttribute: return distinct(AttributeTable::Attribute);
    default: return {};
    }
}

// Stores one text in the same column for all the ids or for none, and returns what the bank then
// holds, one text per id in the given order. nullopt means the text was refused; an empty list of
// ids gives an empty list instead.
std::optional<QStringList> StoreSjkEdit(OpenBank& bank, const QList<qint64>& ids, int col, const QString& text)
{
    // An unreadable date is turned away before the transaction starts, so nothing has been written
    // yet.
    if (IsStoredAsDate(col) && !db::parseDateTime(text))
        return std::nullopt;
    {
        db::Transaction transaction(bank.DBCn);
        try {
            // The first refused paper ends the edit: returning without commit takes back the ids
            // already saved.
            for (const qint64 id : ids)
                if (!SaveEditCell(bank, id, col, text, QStringLiteral("sjk"))) {
                    CloseRS(bank.rsWork3);
                    return std::nullopt;
                }
        } catch (...) {
            // The recordset belongs to the bank and outlives this call, so both failure paths
            // close it, while the transaction is still open.
            CloseRS(bank.rsWork3);
            throw;
        }
        transaction.commit();
    }
    // A column name cannot be bound as a value, so it is looked up by its position in sjk and
    // quoted.
    const QString field = db::Database::quoteIdentifier(bank.DBCn.columns(QStringLiteral("sjk")).value(col));
    QStringList stored;
    stored.reserve(ids.size());
    // Read back after the commit, so the caller shows the stored form, which may differ from the
    // text typed.
    for (const qint64 id : ids)
        stored << CellText(bank.DBCn.scalar(QStringLiteral("select %1 from sjk where 库编号=?").arg(field), {id}));
    return stored;
}

} // namespace quor::papers

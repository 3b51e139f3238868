// The batch change of chapters from workbook rows, without the office: how a row's old cells match the
// stored places.
#include "core/bankwrites/BankRows.h"

#include "maintenance/ChapterStatements.h"
#include "maintenance/ChapterWorkbooks.h"

namespace quor::test {
namespace {

const QVariant Null;

class BatchChange : public BankRows {
protected:
    // Each place once in 章节 and once in timu (question numbers from 1, in this order).
    void places(const QList<QVariantList>& rows)
    {
        qint64 id = 0;
        for (const QVariantList& r : rows) {
            exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"), r);
            exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (?, ?, ?, ?)"), QVariantList{++id} + r);
        }
    }
    static QStringList rowsOf(const QString& table)
    {
        return texts(QStringLiteral("select ifnull(教材版本,'<null>')||'|'||ifnull(章,'<null>')||'|'||ifnull(节,'<null>') from ")
                     + table + QStringLiteral(" order by rowid"));
    }
};

// The export writes a null as an empty cell; the same empty cell given back must find the null.
TEST_F(BatchChange, AnEmptyOldCellMatchesNullAndEmptyText)
{
    places({{"人教版", "第一章", Null},
            {"人教版", "第一章", ""},
            {"人教版", Null, Null},
            {"人教版", "第一章", "1.1"},
            {"北师大版", "第一章", Null}});
    BatchChangeChapters({{"人教版", "第一章", "", "新版", "第一章", ""}, {"人教版", "", "", "新版", "", "总论"}});
    const QStringList expected = {"新版|第一章|", "新版|第一章|", "新版||总论", "人教版|第一章|1.1", "北师大版|第一章|<null>"};
    EXPECT_EQ(rowsOf(QStringLiteral("章节")), expected);
    EXPECT_EQ(rowsOf(QStringLiteral("timu")), expected);
    // The null and the empty section now make one node of the tree, not two.
    const QList<ChapterBranch> tree = ChapterTree();
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[2].value.toString(), QStringLiteral("新版"));
    ASSERT_EQ(tree[2].children.size(), 2);
    EXPECT_EQ(tree[2].children[1].children.size(), 1);
}

} // namespace
} // namespace quor::test

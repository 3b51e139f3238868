// The duplicate scan over timu, the typed threshold, the usage count and the shared question delete.
#include "maintenance/DupScan.h"

#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/bank/TextSimilarity.h"
#include "platform/db/Database.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;

namespace {

// The bank of the fixture on DBCn, with questions of the given texts (ids from 1 in order).
struct Bank {
    test::FreshBank file{test::DatabaseOnly()};
    explicit Bank(const QStringList& texts)
    {
        EXPECT_TRUE(file.openDB());
        for (const QString& t : texts)
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题目文本, 题号) values (?, 3)"), {t});
    }
};

struct Listed {
    qint64 id;
    int role;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> listed(const DupScanResult& r)
{
    std::vector<Listed> out;
    for (const DupListRow& row : r.list)
        out.push_back({row.id, row.role});
    return out;
}

std::ostream& operator<<(std::ostream& os, const Listed& l)
{
    return os << "{" << l.id << "," << l.role << "}";
}

const QString kLong = QStringLiteral("已知二次函数的图像经过点一二和点三四求这个二次函数的解析式并写出它的顶点坐标与对称轴方程");
// Shares no three characters in a row with kLong, and sorts before it.
const QString kOther = QStringLiteral("在光合作用实验中植物叶片放置暗处一昼夜后再照光数小时滴加碘液观察颜色变化说明理由");

} // namespace

TEST(DupScan, GroupsNeighboursAboveTheThreshold)
{
    struct Case {
        const char* what;
        QStringList texts;
        double threshold;
        std::vector<Listed> expected;
        int marked;
    };
    const QString nine = QStringLiteral("甲乙丙丁戊己庚辛壬");  // identical: 90
    const QString eight = QStringLiteral("子丑寅卯辰巳午未");   // identical: 80
    const QString eleven = QStringLiteral("一二三四五六七八九十百"); // identical: 110
    // Different questions that the score takes for one: the tail after the number (13 characters) scores 130.
    const QString times3 = QStringLiteral("甲数是乙数的3倍，甲乙两数之和是一百二十");
    const QString times4 = QStringLiteral("甲数是乙数的4倍，甲乙两数之和是一百二十");
    {
        QString a = times3, b = times4;
        EXPECT_EQ(XiangShiDu(CleanText(a), CleanText(b)), 130);
    }
    const Case cases[] = {
        // Texts equal once the marks are gone (comma, full stop, 的, blanks, case) chain into one group.
        {"chain of three",
         {kLong + QStringLiteral("ABC"), QStringLiteral("“") + kLong + QStringLiteral("”、abc"), kLong + QStringLiteral(" 的aBc")},
         80,
         {{1, 0}, {2, -1}, {3, -1}}, 2},
        // Letters beyond ASCII lower as CleanText lowers them, İ to two units: 12 equal units
        // score 120; unlowered, only the 8 characters after them would agree (80).
        {"case beyond ASCII", {QStringLiteral("ΔＡİ甲乙丙丁戊己庚辛"), kOther, QStringLiteral("δａi\u0307甲乙丙丁戊己庚辛")}, 100,
         {{1, 0}, {3, -1}}, 1},
        {"two pairs", {kLong, kOther, kLong + QStringLiteral("；"), kOther + QStringLiteral("。")}, 80,
         {{2, 0}, {4, -1}, {1, 0}, {3, -1}}, 2},
        {"80 needs 90", {nine, eight, nine, eight}, 80, {{1, 0}, {3, -1}}, 1},
        {"100: only 11 to 30 characters", {kLong, eleven, kLong, eleven}, 100, {{2, 0}, {4, -1}}, 1},
        // Equal texts keep the oldest question, however the rows come.
        {"equal texts keep the lowest id", {QStringLiteral("x"), kLong, kLong, kLong}, 80, {{2, 0}, {3, -1}, {4, -1}}, 2},
        {"3倍 and 4倍 at 80", {times4, kLong, times3}, 80, {{3, 0}, {1, -1}}, 1},
        {"3倍 and 4倍 at 100", {times4, kLong, times3}, 100, {{3, 0}, {1, -1}}, 1},
        {"nothing alike", {kLong, nine, eleven}, 80, {}, 0},
        {"empty bank", {}, 80, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bank bank(c.texts);
        const DupScanResult r = ScanDuplicates(ProgramBank().DBCn, c.threshold);
        EXPECT_EQ(listed(r), c.expected);
        EXPECT_EQ(r.marked, c.marked);
        // A page shows the normalised text and the other columns as text.
        const std::vector<DupFields> fields = DupPageFields(ProgramBank().DBCn, r.list.data(), r.list.size());
        ASSERT_EQ(fields.size(), r.list.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            const DupFields& f = fields[i];
            EXPECT_EQ(f[0], QString::number(r.list[i].id));
            QString text = c.texts[int(r.list[i].id) - 1];
            EXPECT_EQ(f[7], CleanText(text));
            EXPECT_EQ(f[4], QStringLiteral("3"));
            EXPECT_EQ(f[1], QString());
        }
    }
}

TEST(DupScan, PageFieldsAreReadWhenShown)
{
    Bank bank({kLong, kLong, kLong});
    const DupScanResult r = ScanDuplicates(ProgramBank().DBCn, 80);
    ASSERT_EQ(r.list.size(), 3u);
    ProgramBank().DBCn.execute(QStringLiteral("update timu set 题号 = 9.5 where 库编号 = 2"));
    ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号 = 3"));
    const std::vector<DupFields> f = DupPageFields(ProgramBank().DBCn, r.list.data() + 1, 2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0], QStringLiteral("2"));
    EXPECT_EQ(f[0][4], QStringLiteral("9.5"));
    // Gone since the scan: its number alone.
    EXPECT_EQ(f[1], (DupFields{QStringLiteral("3")}));
}

TEST(DupScan, ThresholdIsTheLeadingNumber)
{
    const std::pair<const char*, double> cases[] = {
        {"80", 80}, {"85abc", 85}, {" 70", 70}, {"abc", 0}, {"", 0}, {"-5", -5}, {"12.5%", 12.5}, {"120", 120},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DupThreshold(QString::fromUtf8(text)), value) << text;
}

TEST(DupScan, PageStatusLine)
{
    EXPECT_EQ(DupPageStatus(801, 801, 801, 400),
              QStringLiteral("现在显示第 801 - 801 条数据，共 801 条数据，重题数为 400 道；第一列有重题标志的题目在点击 删除重题 后将被删除。"));
}

// The duplicate scan over timu, the typed threshold, the usage count and the shared question delete.
#include "maintenance/DupScan.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TextSimilarity.h"
#include "platform/db/Database.h"
#include "platform/db/EachRow.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// The scan as its header states it, on values: every text read as the grid reads it, cleaned,
// sorted on (text, 库编号) and each scored against the next.
DupScanResult referenceScan(db::Database& conn, double threshold)
{
    std::vector<std::pair<QString, qint64>> rows;
    db::eachRow(conn, QStringLiteral("select 库编号, 题目文本 from timu"), {}, [&rows](const QVariantList& r) {
        QString text = r[1].isNull()             ? QString()
            : r[1].typeId() == QMetaType::Double ? NumText(r[1].toDouble())
                                                 : r[1].toString();
        rows.emplace_back(CleanText(text), r[0].toLongLong());
    });
    std::sort(rows.begin(), rows.end());
    DupScanResult out;
    int run = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        if (XiangShiDu(rows[i].first, rows[i + 1].first) > threshold) {
            if (++run == 1)
                out.list.push_back({rows[i].second, 0});
            out.list.push_back({rows[i + 1].second, -1});
            ++out.marked;
        } else {
            run = 0;
        }
    }
    return out;
}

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

// A bank of many equal, near and unlike texts, in every storage class and odd encoding, finds what
// the plain statement of the scan finds.
TEST(DupScan, FindsWhatThePlainScanFinds)
{
    const QString bases[] = {
        kLong,
        kOther,
        kLong.left(20),
        kLong.left(31),
        kLong.mid(5),
        QStringLiteral("甲乙丙丁戊己庚辛壬"),
        QStringLiteral("甲乙丙丁戊己庚辛癸"),
        QStringLiteral("ΔＡİ甲乙丙丁戊己庚辛"),
        QStringLiteral("δａi\u0307甲乙丙丁戊己庚辛"),
        QStringLiteral("\uFEFF开头有标记的题目文本"),
        QStringLiteral("𠀀𠀁𠀂四字节的汉字题目"),
        QStringLiteral("Solve x+1=2, then y"),
        QStringLiteral("solve X+1=2 then Y"),
        QStringLiteral("一"),
        QString(),
    };
    const QString marks[] = {QStringLiteral("，"), QStringLiteral("的"), QStringLiteral(" "), QStringLiteral("\r\n"),
                             QStringLiteral("、")};
    std::mt19937 random(7);
    const auto pick = [&random](size_t n) { return size_t(random() % n); };
    QVariantList values;
    for (int i = 0; i < 3000; ++i) {
        QString text = bases[pick(std::size(bases))];
        switch (pick(8)) {
        case 0: // marks that cleaning takes out
            text.insert(qsizetype(pick(size_t(text.size()) + 1)), marks[pick(std::size(marks))]);
            break;
        case 1: // a near text
            text += QChar(u'a' + char16_t(pick(3)));
            break;
        case 2:
            text = text.toUpper();
            break;
        case 3: // a character changed
            if (!text.isEmpty())
                text[qsizetype(pick(size_t(text.size())))] = QChar(u'子' + char16_t(pick(2)));
            break;
        default:
            break;
        }
        values << text;
    }
    const QByteArray bom("\xEF\xBB\xBF");
    const QVariant others[] = {
        // Numbers (3.0 reads as 3) and no text.
        3.0,
        3,
        12.5,
        12.5,
        QVariant(),
        QVariant(),
        // Bytes that are no UTF-8.
        QByteArray("\xE7\x94\xB2\xFF\xC0\xAF\xE4\xB9"),
        QByteArray("\xE7\x94\xB2\xFF\xC0\xAF\xE4\xB9"),
        QByteArray("\xED\xA0\x80") + bom,
        QByteArray("\xED\xA0\x80") + bom,
        // A byte order mark at the start reads as nothing, a second one as a character.
        bom + "ab",
        QStringLiteral("ab"),
        bom + bom + "\xE7\x94\xB2",
        QStringLiteral("\uFEFF甲"),
    };
    for (const QVariant& v : others)
        values.insert(qsizetype(pick(size_t(values.size()) + 1)), v);
    // Texts that begin others, of every length, and texts whose last units are U+0000, which
    // order after the texts they extend.
    for (qsizetype n = 1; n <= kLong.size(); ++n)
        values.insert(qsizetype(pick(size_t(values.size()) + 1)), kLong.left(n));
    for (const QString& t : {QStringLiteral("甲乙"), QStringLiteral("甲乙丙"), QStringLiteral("甲乙\0"),
                             QStringLiteral("甲乙\0\0"), QStringLiteral("甲乙\0\0\0\0\0丙"), QStringLiteral("甲乙\0丙")})
        values.insert(qsizetype(pick(size_t(values.size()) + 1)), t);

    test::FreshBank file{test::DatabaseOnly()};
    ASSERT_TRUE(file.openDB());
    db::Database& conn = ProgramBank().DBCn;
    conn.begin();
    for (const QVariant& v : values)
        conn.execute(QStringLiteral("insert into timu (题目文本, 题号) values (?, 3)"), {v});
    conn.commit();
    for (const double threshold : {0.0, 80.0, 100.0, 150.0}) {
        SCOPED_TRACE(threshold);
        const DupScanResult expected = referenceScan(conn, threshold);
        const DupScanResult r = ScanDuplicates(conn, threshold);
        EXPECT_EQ(listed(r), listed(expected));
        EXPECT_EQ(r.marked, expected.marked);
        // The fixture holds groups at each threshold.
        EXPECT_GT(expected.marked, 0);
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

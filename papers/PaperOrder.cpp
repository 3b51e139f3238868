/*
 * Turns the text of a Word document back into a question order and writes that order to 组卷.
 * OrderRowsFromGrid takes a snapshot of the grid, OrderLines and ReadOrderPass compare the
 * document with it, and ApplyOrder stores the entries found. The snapshot ties the steps together:
 * questions are matched by its 库编号, and writes go to the 编号 kept beside it. Reading changes
 * neither document nor bank, since corrected marker lines come back as rewrites for the caller to
 * carry out. ApplyOrder receives only the entries, so the caller has to check complete()
 * beforehand.
 */
#include "papers/PaperOrder.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MDLWord.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/ui/FlexGrid.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace quor::papers {

namespace {

// The number at the start of s, blanks skipped; reading stops at the first other character.
qint64 leadingNumber(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    qint64 n = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // Blanks between digits are passed over as well, so "1 2，" reads as 12.
        if (c == QLatin1Char(' '))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        any = true;
        // Digits after n reaches 2^50 are dropped; n * 10 + 9 then stays far below the qint64
        // limit, so a long run of digits cannot overflow.
        if (n < (qint64(1) << 50))
            n = n * 10 + (c.unicode() - '0');
    }
    return any ? n : 0;
}

// The number of an information line: between its first "=" and its first "，".
qint64 infoNumber(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 0;
    const qsizetype comma = line.indexOf(QStringLiteral("，"), eq + 1);
    return leadingNumber(comma < 0 ? line.mid(eq + 1) : line.mid(eq + 1, comma - eq - 1));
}

// The 库编号 of an information line: after its last "库编号=" up to its last "]".
qint64 infoId(const QString& line)
{
    const QString tag = QStringLiteral("库编号=");
    const qsizetype at = line.lastIndexOf(tag);
    if (at < 0)
        return 0;
    const qsizetype from = at + tag.size();
    // The slice keeps the "]" because leadingNumber stops there: "库编号=57]" gives "57]" and then
    // 57. With no "]" after the tag the rest of the line is read.
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    return leadingNumber(close >= from ? line.mid(from, close - from + 1) : line.mid(from));
}

} // namespace

QString BigMarker(int n) { return QStringLiteral("[题目标志：第 %1 大题]").arg(n); }

std::vector<OrderRow> OrderRowsFromGrid(OpenBank& bank, const ui::FlexGrid& grid, const QString& paper)
{
    QHash<qint64, int> bigOf;
    const QList<QVariantList> stored =
        bank.DBCn.rows(QStringLiteral("select 编号, 大题号 from 组卷 where 试卷名=? and 库编号>0"), {paper});
    // nearbyint takes halves to the even neighbour in the default rounding mode, so a stored 2.5
    // becomes 2.
    for (const QVariantList& r : stored)
        bigOf.insert(r[0].toLongLong(), int(std::nearbyint(db::val(r[1].toString()))));
    std::vector<OrderRow> rows;
    for (int i = 1; i < grid.rows(); ++i) {
        OrderRow row;
        row.id = RowId(grid, i);
        row.type = grid.textMatrix(i, kFirstTimuCol + colType);
        // A key that the query did not return, such as the 0 of a whole paper's row, gets 大题号 0.
        row.bigNo = bigOf.value(row.id.key, 0);
        row.deleted = grid.textMatrix(i, kFirstTimuCol) == kDeletedMark;
        rows.push_back(row);
    }
    return rows;
}

QStringList OrderLines(const QString& text) { return text.split(QLatin1Char('\r')); }

OrderPass ReadOrderPass(const QStringList& lines, const std::vector<OrderRow>& paper)
{
    // Keyed by the stored 库编号, so a question the grid shows as "已删除" is still recognised in the
    // document.
    QHash<qint64, QString> typeOf;
    for (const OrderRow& r : paper)
        typeOf.insert(r.id.storedId, r.type);
    OrderPass pass;
    auto note = [&](OrderProblem p, qint64 id) {
        if (pass.problem == OrderProblem::None) {
            pass.problem = p;
            pass.problemId = id;
        }
    };
    QSet<qint64> seen;
    int big = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.contains(kBigMarkerTag)) {
            ++big;
            // The marker's own number is ignored: if the second marker from the top says 第 3 大题,
            // it is rewritten to 第 2 大题.
            const QString canonical = BigMarker(big);
            if (line != canonical)
                pass.rewrites.push_back({i + 1, canonical});
        }
        if (!line.contains(kInfoTag))
            continue;
        const int n = int(pass.entries.size()) + 1;
        const qint64 id = infoId(line);
        // Set directly and not through note(), so a repeat replaces an earlier problem. Two lines
        // without a readable 库编号 both give 0 and count as a repeat too.
        if (seen.contains(id)) {
            pass.problem = OrderProblem::Repeated;
            pass.problemId = id;
            pass.problemParagraph = i + 1;
            return pass;
        }
        seen.insert(id);
        const auto type = typeOf.constFind(id);
        // Tested before the lookup: in a paper of three questions the fourth information line
        // reports TooMany, even if its 库编号 is unknown as well.
        if (n > int(paper.size()))
            note(OrderProblem::TooMany, 0);
        else if (id <= 0 || type == typeOf.constEnd())
            note(OrderProblem::Unknown, id);
        OrderEntry e{big, id, type == typeOf.constEnd() ? QString() : *type};
        // Entries with a problem are kept too, so the positions of later lines still count on.
        // Questions without a line raise no problem; ApplyOrder deletes their rows.
        pass.entries.push_back(e);
        if (infoNumber(line) != n)
            pass.rewrites.push_back({i + 1, WordPaiXuInfo(n, e.type, id)});
    }
    return pass;
}

QString OrderSummary(const std::vector<OrderEntry>& entries)
{
    QStringList types;
    QHash<QString, int> counts;
    for (const OrderEntry& e : entries) {
        // The list keeps the order of first appearance, which QHash does not: types A, B, A give
        // "A  2" and then "B  1".
        if (!counts.contains(e.type))
            types << e.type;
        ++counts[e.type];
    }
    QString s = QStringLiteral("总题数 ") + QString::number(entries.size()) + QStringLiteral("\n\n");
    for (const QString& t : types)
        s += t + QStringLiteral("  ") + QString::number(counts.value(t)) + QLatin1Char('\n');
    return s + QLatin1Char('\n');
}

void ApplyOrder(OpenBank& bank, const std::vector<OrderRow>& paper, const std::vector<OrderEntry>& entries)
{
    QHash<qint64, qint64> keyOf;
    for (const OrderRow& r : paper) {
        // Checked before the transaction opens, so a whole paper, whose keys are 0, is refused
        // before any statement runs.
        if (r.id.key <= 0)
            throw Error(QStringLiteral("试卷的题目没有组卷记录，不能调整顺序"));
        keyOf.insert(r.id.storedId, r.id.key);
    }
    QSet<qint64> kept;
    for (const OrderEntry& e : entries)
        kept.insert(e.id);

    db::Transaction t(bank.DBCn);
    // With no entries every question row in the snapshot goes; the condition 库编号>0 spares the
    // header row.
    for (const OrderRow& r : paper) {
        if (!kept.contains(r.id.storedId))
            bank.DBCn.execute(QStringLiteral("delete from 组卷 where 编号=? and 库编号>0"), {r.id.key});
    }
    for (int k = 1; k <= int(entries.size()); ++k) {
        const OrderEntry& e = entries[size_t(k - 1)];
        const auto key = keyOf.constFind(e.id);
        if (key == keyOf.constEnd())
            throw Error(QStringLiteral("试卷中没有库编号为 %1 的题目").arg(e.id));
        // 小题号 runs through the whole paper and does not restart: after three questions in big
        // question 1, the first of big question 2 gets 4.
        const int changed =
            bank.DBCn.execute(QStringLiteral("update 组卷 set 小题号=?, 大题号=? where 编号=? and 库编号>0"),
                              {k, e.bigNo, *key});
        // No changed row means it left 组卷 after the snapshot; throwing before commit also takes
        // back the deletes above.
        if (changed != 1)
            throw Error(QStringLiteral("试卷中库编号为 %1 的题目已不存在").arg(e.id));
    }
    t.commit();
}

} // namespace quor::papers

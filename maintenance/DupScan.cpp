#include "maintenance/DupScan.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/TextSimilarity.h"
#include "platform/db/Database.h"

#include <QRegularExpression>

#include <algorithm>

namespace quor {

double DupThreshold(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = lead.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0;
}

DupScanResult ScanDuplicates(db::Database& conn, double threshold)
{
    const QList<QVariantList> rows = conn.rows(QStringLiteral("select * from timu order by 库编号"));
    const int n = int(rows.size());
    DupRows.assign(size_t(n) + 1, DupRow{});
    DupRows[0][0] = QString::number(n);
    for (int i = 0; i < n; ++i) {
        DupRow& d = DupRows[size_t(i) + 1];
        const QVariantList& r = rows[i];
        for (int c = 0; c < 29 && c < r.size(); ++c) {
            const QVariant& v = r[c];
            if (v.isNull())
                continue;
            d[c] = v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
        }
        d[7] = CleanText(d[7]);
    }
    // Stable: equal texts stay in 库编号 order, so a group keeps its oldest question.
    std::stable_sort(DupRows.begin() + 1, DupRows.end(), [](const DupRow& a, const DupRow& b) { return a[7] < b[7]; });

    DupScanResult out;
    auto put = [&](const DupRow& d, int role) {
        DupListRow row;
        std::copy_n(d.begin(), 29, row.values.begin());
        row.role = role;
        out.list.push_back(std::move(row));
    };
    int run = 0;
    for (int i = 1; i < n; ++i) {
        if (XiangShiDu(DupRows[size_t(i)][7], DupRows[size_t(i) + 1][7]) > threshold) {
            if (++run == 1)
                put(DupRows[size_t(i)], 0);
            put(DupRows[size_t(i) + 1], -1);
            ++out.marked;
        } else {
            run = 0;
        }
    }
    return out;
}

QString DupPageStatus(int first, int last, int count, int marked)
{
    return QStringLiteral("现在显示第 %1 - %2 条数据，共 %3 条数据，重题数为 %4 道；第一列有重题标志的题目在点击 删除重题 后将被删除。")
        .arg(first)
        .arg(last)
        .arg(count)
        .arg(marked);
}

} // namespace quor

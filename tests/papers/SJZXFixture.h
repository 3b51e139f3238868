#pragma once
// A bank with one assembled paper and one whole paper for the paper centre's window tests.
//
// "期中卷" (format 12112): big question 1 "选择题" with q[0], q[1], q[2]; big question 2 "填空题" with
// q[3] and a row whose question (库编号 gone) is no longer in timu. q[4] and q[5] share chapter,
// section and type with q[0] and are not in the paper. "甲卷" is a whole paper (exam type 月考) of
// whole[0] and whole[1].
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlShiJuan.h"
#include "platform/db/Recordset.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quor::test {

inline const QString kPaperName = QStringLiteral("期中卷");
inline const QString kWholeName = QStringLiteral("甲卷");

struct SJZXBank {
    FixtureStoreBank bank;
    qint64 q[6] = {};
    qint64 gone = 0;
    qint64 whole[2] = {};

    // Opens the bank and writes the rows. Returns false when the bank does not open.
    bool build()
    {
        if (!bank.open())
            return false;
        // Texts far apart: the load's near-duplicate warning stays silent.
        static const char* const texts[] = {"集合的运算与性质", "函数图像平移规律", "三角形内角之和",
                                            "数列求和公式推导", "概率统计抽样方法", "立体几何体积计算",
                                            "向量坐标表示", "复数模长", "导数单调区间", "椭圆离心率"};
        int next = 0;
        const auto question = [&](const QString& chapter, const QString& section, const QString& type,
                                  const QString& source) {
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (章, 节, 题型, 试题来源, 题号, 题目文本) values (?, ?, ?, ?, ?, ?)"),
                         {chapter, section, type, source, 1, QString::fromUtf8(texts[next++ % 10])});
            return ProgramBank().DBCn.lastInsertId();
        };
        const QString c1 = QStringLiteral("第一章"), s1 = QStringLiteral("第一节"), t1 = QStringLiteral("选择题");
        q[0] = question(c1, s1, t1, QString());
        q[1] = question(c1, QStringLiteral("第二节"), t1, QString());
        q[2] = question(QStringLiteral("第二章"), s1, t1, QString());
        q[3] = question(QStringLiteral("第三章"), s1, QStringLiteral("填空题"), QString());
        q[4] = question(c1, s1, t1, QString());
        q[5] = question(c1, s1, t1, QString());
        gone = question(QStringLiteral("第四章"), s1, QStringLiteral("填空题"), QString());
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=?"), {gone});
        whole[0] = question(QStringLiteral("第五章"), s1, t1, kWholeName);
        whole[1] = question(QStringLiteral("第五章"), s1, t1, kWholeName);
        ProgramBank().DBCn.execute(QStringLiteral("insert into 整卷 (考试类型, 试题来源, 考试时间) values (?, ?, ?)"),
                     {QStringLiteral("月考"), kWholeName, QStringLiteral("2024-05-01")});

        // Documents the fetch accepts (no office needed); tests with the office store real ones over them.
        char salt = 0;
        for (qint64 id : {q[0], q[1], q[2], q[3], q[4], q[5], whole[0], whole[1]})
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(600, ++salt));

        header(kPaperName);
        row(kPaperName, q[0], 1, 1, QStringLiteral("选择题"), c1, s1, t1);
        row(kPaperName, q[1], 1, 2, QStringLiteral("选择题"), c1, QStringLiteral("第二节"), t1);
        row(kPaperName, q[2], 1, 3, QStringLiteral("选择题"), QStringLiteral("第二章"), s1, t1);
        row(kPaperName, q[3], 2, 1, QStringLiteral("填空题"), QStringLiteral("第三章"), s1, QStringLiteral("填空题"));
        row(kPaperName, gone, 2, 2, QStringLiteral("填空题"), QStringLiteral("第四章"), s1, QStringLiteral("填空题"));
        return true;
    }

    static void header(const QString& paper)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 出卷时间, 试卷格式) values (?, 0, ?, ?)"),
                     {paper, QStringLiteral("2024-06-01 08:00:00"), QStringLiteral("12112")});
    }
    static void row(const QString& paper, qint64 id, int big, int small, const QString& bigName,
                    const QString& chapter, const QString& section, const QString& type)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称, 章, 节, 题型) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {paper, id, big, small, bigName, chapter, section, type});
    }

    // 编号 is left out: "库编号|大题号|小题号" of every row of the paper, in 编号 order.
    static QStringList paperRows(const QString& paper = kPaperName)
    {
        QStringList rows;
        db::Recordset rs;
        rs.open(ProgramBank().DBCn, QStringLiteral("select 库编号, 大题号, 小题号 from 组卷 where 试卷名=? order by 编号"), {paper});
        for (; !rs.eof(); rs.moveNext())
            rows << QStringLiteral("%1|%2|%3").arg(rs.value(0).toString(), rs.value(1).toString(),
                                                   rs.value(2).toString());
        return rows;
    }

    static int count(const QString& sql, const QVariantList& values = {})
    {
        db::Recordset rs;
        rs.open(ProgramBank().DBCn, sql, values);
        return rs.value(0).toInt();
    }
};

} // namespace quor::test

#pragma once
// The paper that bench_makepaper generates, shared with the benchmarks that compare against it: a bank
// of 400 choice questions whose documents are real Word files (8 different ones), and a paper of n of
// them in big questions of ten. Making the bank needs the office running.
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/office/WordDoc.h"
#include "support/FixtureStore.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <memory>

namespace quor::bench {

constexpr int kMakePaperQuestions = 400;
constexpr int kMakePaperVariants = 8;

// A choice question as teachers enter them: stem, four choices; its answer with an explanation.
inline QString makePaperQuestionText(int v)
{
    QStringList p;
    p << QStringLiteral("已知函数 f(x) = x² − %1x + 3，下列关于该函数的说法中，正确的是（　　）").arg(v + 2);
    for (const char* c : {"A", "B", "C", "D"})
        p << QStringLiteral("%1. 函数在区间 (%2, +∞) 上单调递增，最小值为 %3").arg(QLatin1String(c)).arg(v).arg(v + 1);
    return p.join(QLatin1Char('\r'));
}

inline QString makePaperAnswerText(int v)
{
    return QStringLiteral("B\r解析：配方得 f(x) = (x − %1)² + 2，对称轴为 x = %1，开口向上，所以在对称轴右侧单调递增。")
        .arg(v + 1);
}

// kMakePaperQuestions rows, each with a question and an answer document (kMakePaperVariants different
// Word files); every tenth answer is a plain text without a document. The bank is opened as the
// program's bank on construction and closed when the object goes.
class MakePaperBank {
public:
    // folder takes the Word files made on the way; it must exist.
    explicit MakePaperBank(const QString& folder)
    {
        bank = std::make_unique<test::FixtureStoreBank>();
        if (!bank->open())
            qFatal("bench bank does not open");
        QList<QByteArray> ti, da;
        for (int v = 0; v < kMakePaperVariants; ++v) {
            ti << wordFile(folder, makePaperQuestionText(v), QStringLiteral("ti%1.doc").arg(v));
            da << wordFile(folder, makePaperAnswerText(v), QStringLiteral("da%1.doc").arg(v));
        }
        {
            db::Transaction t(DBCn);
            for (int i = 0; i < kMakePaperQuestions; ++i)
                DBCn.execute(QStringLiteral("insert into timu (题型, 题目文本, 答案文本) values (?, ?, ?)"),
                             {QStringLiteral("选择题"), makePaperQuestionText(i % kMakePaperVariants),
                              i % 10 == 9 ? QStringLiteral("答案：B") : QString()});
            t.commit();
        }
        for (int i = 0; i < kMakePaperQuestions; ++i) {
            StoreDocBytes(StoreKind::Dat, i + 1, QStringLiteral("ti"), ti[i % kMakePaperVariants]);
            if (i % 10 != 9)
                StoreDocBytes(StoreKind::Dat, i + 1, QStringLiteral("da"), da[i % kMakePaperVariants]);
        }
        tiBytes = ti.first().size();
    }

    std::unique_ptr<test::FixtureStoreBank> bank;
    qsizetype tiBytes = 0;

private:
    static QByteArray wordFile(const QString& folder, const QString& text, const QString& name)
    {
        office::WordDoc d = office::WordDoc::createHidden();
        d.setText(text);
        const QString path = QDir(folder).filePath(name);
        d.saveAsWord97(path);
        d.close();
        return test::fileBytes(path);
    }
};

// n questions spread over the bank, in big questions of ten, answers collected at the end (the
// default format).
inline Paper makePaperOf(int n)
{
    PaperItem e0;
    e0.name = QStringLiteral("期末测试卷");
    SJGSFromCode(DefaultPaperFormat, e0);
    e0.bigNo = qint16(n);
    Paper p{e0};
    for (int i = 0; i < n; ++i) {
        PaperItem e;
        const int big = i / 10 + 1;
        e.seqText = ChineseNumerals[size_t(big)];
        e.name = QStringLiteral("选择题");
        e.note = QStringLiteral("（第%1组，每题5分）").arg(big);
        e.values[0] = qint64(i * 7 % kMakePaperQuestions + 1);
        p.push_back(e);
    }
    return p;
}

} // namespace quor::bench

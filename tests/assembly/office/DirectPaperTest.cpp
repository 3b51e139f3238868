// A direct paper generated in the office: headings with the numerals of the recorded format and the
// descriptions, answers where the format puts them.
#include "assembly/AssemblyDraws.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/windows/PaperInWindow.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "platform/db/Jet.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/StoreDoc.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using office::WordDoc;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

const auto* const kEnv = test::addOfficeTestEnv();

class DirectPaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.open());
        PaperFetch = DocFetch{};
        ProgramPaper().ZDZJPaper.clear();
        ProgramPaper().ZJZJPaper.clear();
        ProgramPaper().CurSJName.clear();
    }
    void TearDown() override
    {
        result.close();
        ProgramPaper().ZDZJPaper.clear();
        ProgramPaper().ZJZJPaper.clear();
        ProgramPaper().CurSJName.clear();
    }
    static QByteArray wordFile(const QString& text) { return test::wordFileBytes(text); }
    void add(const QString& type, const QString& ti, const QString& da)
    {
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型=? where 库编号=?"), {type, id});
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), wordFile(ti));
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), wordFile(da));
    }

    test::FixtureStoreBank bank;
    WordDoc result;
};

TEST_F(DirectPaper, HeadingsAndAnswersFollowTheRecordedFormat)
{
    add(QStringLiteral("选择题"), QStringLiteral("甲题干"), QStringLiteral("甲答案"));
    add(QStringLiteral("选择题"), QStringLiteral("乙题干"), QStringLiteral("乙答案"));
    add(QStringLiteral("填空题"), QStringLiteral("丙题干"), QStringLiteral("丙答案"));
    add(QStringLiteral("填空题"), QStringLiteral("丁题干"), QStringLiteral("丁答案"));
    // Roman numerals with ".", bracketed numbers restarting in each big question, answers after each.
    ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
    SJGSFromCode(QStringLiteral("21321"), ProgramPaper().ZDZJPaper[0]);
    SetupForm form;
    form.name = QStringLiteral("直接组卷测试");
    form.time = db::nowText();
    form.rows = {{QStringLiteral("Ⅰ"), QStringLiteral("选择题"), QStringLiteral("(每题3分)"), QStringLiteral("选择题"),
                  QStringLiteral("2"), {}},
                 {QStringLiteral("Ⅱ"), QStringLiteral("填空题"), QStringLiteral("(每空2分)"), QStringLiteral("填空题"),
                  QStringLiteral("2"), {}}};
    RandomEngine().seed(3);
    QString joined;
    ASSERT_EQ(DirectAssembly(ProgramBank(), ProgramPaper(), form, joined), QString());
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    result = MakePaperInWindow(ProgramBank(), ProgramPaper().ZJZJPaper);
    ASSERT_FALSE(result.isNull());
    const QStringList paras = result.text().split(u'\r');

    const qsizetype h1 = paras.indexOf(QStringLiteral("Ⅰ.选择题(每题3分)"));
    const qsizetype h2 = paras.indexOf(QStringLiteral("Ⅱ.填空题(每空2分)"));
    ASSERT_GE(h1, 0) << result.text().toStdString();
    ASSERT_GT(h2, h1) << result.text().toStdString();
    // Each big question: (1) and (2) with their answers right after them.
    const auto block = [&](qsizetype from, const QStringList& names) {
        QStringList seen;
        for (int k = 1; k <= 2; ++k) {
            const QString q = paras.value(from + 2 * k - 1);
            ASSERT_TRUE(q.startsWith(QStringLiteral("(%1)").arg(k))) << q.toStdString();
            const QString name = q.mid(3, 1);
            seen << name;
            EXPECT_EQ(paras.value(from + 2 * k), QStringLiteral("答案：") + name + QStringLiteral("答案"));
        }
        seen.sort();
        QStringList want = names;
        want.sort();
        EXPECT_EQ(seen, want);
    };
    block(h1, {QStringLiteral("甲"), QStringLiteral("乙")});
    block(h2, {QStringLiteral("丙"), QStringLiteral("丁")});
    EXPECT_FALSE(result.text().contains(QStringLiteral("参考答案")));
}

} // namespace

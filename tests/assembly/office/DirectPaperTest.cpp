// A direct paper generated in the office: headings with the numerals of the recorded format and the
// descriptions, answers where the format puts them.
#include "assembly/AssemblyDraws.h"
#include "assembly/FormSJGS.h"
#include "assembly/PaperSetup.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/windows/AFormLOGO.h"
#include "core/windows/PaperInWindow.h"
#include "platform/db/Jet.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/EnvGuard.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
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
    qint64 add(const QString& type, const QString& ti, const QString& da)
    {
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型=? where 库编号=?"), {type, id});
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), wordFile(ti));
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), wordFile(da));
        return id;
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

// A fresh program folder: the school's template put into the template folder the start made is
// offered by 试卷格式, and the paper generated with it carries it.
TEST_F(DirectPaper, TheFormatDialogOffersATemplateOfTheFolderTheStartMade)
{
    const qint64 id = add(QStringLiteral("选择题"), QStringLiteral("甲题干"), QStringLiteral("甲答案"));
    QTemporaryDir home;
    {
        test::EnvGuard quorHome("QUOR_HOME", home.path() + QStringLiteral("/home"));
        test::EnvGuard desktop("XDG_DATA_HOME", home.path() + QStringLiteral("/xdg"));
        AFormLOGO start;
        start.isOnCD = [](const QString&) { return false; };
        ASSERT_TRUE(start.Form_Load());
        const QStringList made =
            QDir(SysDir)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                .filter(QRegularExpression(QStringLiteral("^template$"), QRegularExpression::CaseInsensitiveOption));
        ASSERT_EQ(made.size(), 1) << QDir(SysDir).entryList().join(u' ').toStdString();
        WordDoc t = WordDoc::createHidden();
        t.setText(QStringLiteral("某某学校期中考试\r考试时间：90分钟"));
        t.saveAsWord97(SysDir + made[0] + QStringLiteral("/学校模板.doc"));
        t.close();

        Paper paper{DefaultPaperHeader()};
        paper[0].name = QStringLiteral("期中考试");
        {
            FormSJGS dialog(paper);
            const int at = dialog.Combo6->findText(QStringLiteral("学校模板.doc"));
            ASSERT_GT(at, 0) << dialog.Combo6->count();
            dialog.Combo6->setCurrentIndex(at);
            dialog.Command1_Click();
        }
        ASSERT_EQ(paper[0].templateName, QStringLiteral("学校模板.doc"));
        PaperItem q;
        q.seqText = QStringLiteral("一");
        q.bigNo = 1;
        q.name = QStringLiteral("选择题");
        q.values[0] = id;
        paper.push_back(q);
        paper[0].bigNo = 1;
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        result = MakePaperInWindow(ProgramBank(), paper);
        ASSERT_FALSE(result.isNull());
        const QStringList paras = result.text().split(u'\r');
        EXPECT_EQ(paras.value(0), QStringLiteral("期中考试"));
        EXPECT_TRUE(paras.contains(QStringLiteral("考试时间：90分钟"))) << result.text().toStdString();
        EXPECT_TRUE(paras.contains(QStringLiteral("1.甲题干"))) << result.text().toStdString();
    }
    InitProgramPaths();
}

} // namespace

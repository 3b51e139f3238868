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
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using office::WordDoc;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

// The initialiser runs at program start, so the office environment is added before the first test.
const auto* const kEnv = test::addOfficeTestEnv();

// Builds papers from real word-processor documents and checks the text that comes out. The
// questions are stored with their ti and da documents, a paper is made by DirectAssembly or by
// hand, and MakePaperInWindow turns it into result, which is compared by paragraph. The program's
// paper and paths are global, so SetUp resets them before each test, and TearDown closes the
// document and clears the paper again.
class DirectPaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.open());
        // The fetch function is global; resetting it keeps one set by another test from supplying
        // the documents.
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
    static void saveTemplate(const QString& path, const QString& text)
    {
        WordDoc t = WordDoc::createHidden();
        t.setText(text);
        t.saveAsWord97(path);
        t.close();
    }
    // A paper named 期中考试 of one big question holding question id.
    static Paper onePaper(qint64 id)
    {
        Paper paper{DefaultPaperHeader()};
        paper[0].name = QStringLiteral("期中考试");
        // In the header bigNo is the number of questions, in the item below it is the number of
        // the big question; both happen to be 1.
        paper[0].bigNo = 1;
        PaperItem q;
        q.seqText = QStringLiteral("一");
        q.bigNo = 1;
        q.name = QStringLiteral("选择题");
        q.values[0] = id;
        paper.push_back(q);
        return paper;
    }
    // Chooses the template named name in 试卷格式 and confirms.
    static void chooseTemplate(Paper& paper, const QString& name)
    {
        FormSJGS dialog(paper);
        const int at = dialog.Combo6->findText(name);
        // Entry 0 is "no template" and a name not found gives -1, so only an index above 0 is a
        // real template.
        EXPECT_GT(at, 0) << name.toStdString() << " among " << dialog.Combo6->count();
        dialog.Combo6->setCurrentIndex(at);
        // The button's handler is called directly, so the dialog is never shown; it writes the
        // choice into the paper passed to the constructor.
        dialog.Command1_Click();
    }
    // The paragraphs of the paper generated, which reported everything exported; none when it failed.
    QStringList generate(Paper& paper)
    {
        // The boxes have to be scripted before the export starts, since its closing message would
        // otherwise wait for a user.
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        // The variable is used again by each call, so the earlier document is closed before it is
        // replaced.
        result.close();
        result = MakePaperInWindow(ProgramBank(), paper);
        EXPECT_TRUE(boxes.shown().value(0).text.startsWith(QStringLiteral("导出完毕")))
            << boxes.shown().value(0).text.toStdString();
        // Paragraphs end with a carriage return in the document text. A null document gives an
        // empty list, so the caller's checks fail without touching it.
        return result.isNull() ? QStringList() : result.text().split(u'\r');
    }
    qint64 add(const QString& type, const QString& ti, const QString& da)
    {
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        // The type has to be set because DirectAssembly picks questions by it; the two documents
        // are then stored under the new id.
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
    // Two questions of each type and two asked for: all four are used whatever the seed, and just
    // their order within a big question is open.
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

    // A heading is the numeral, the "." of the format, the name and the note, without spaces.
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
            // "(1)" takes three characters, so index 3 is the character that tells the questions
            // apart.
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
    // The title of an answer part at the end must be missing, as the answers already follow their
    // questions.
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
        // The start is told that it does not run from a CD, so the answer does not depend on the
        // machine.
        start.isOnCD = [](const QString&) { return false; };
        ASSERT_TRUE(start.Form_Load());
        const QStringList made =
            QDir(SysDir)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                .filter(QRegularExpression(QStringLiteral("^template$"), QRegularExpression::CaseInsensitiveOption));
        ASSERT_EQ(made.size(), 1) << QDir(SysDir).entryList().join(u' ').toStdString();
        saveTemplate(SysDir + made[0] + QStringLiteral("/学校模板.doc"),
                     QStringLiteral("某某学校期中考试\r考试时间：90分钟"));

        Paper paper = onePaper(id);
        chooseTemplate(paper, QStringLiteral("学校模板.doc"));
        ASSERT_EQ(paper[0].templateName, QStringLiteral("学校模板.doc"));
        const QStringList paras = generate(paper);
        // The template's first paragraph gives way to the paper's name, so its second one shows
        // that the template was used.
        EXPECT_EQ(paras.value(0), QStringLiteral("期中考试"));
        EXPECT_TRUE(paras.contains(QStringLiteral("考试时间：90分钟"))) << paras.join(u'|').toStdString();
        EXPECT_TRUE(paras.contains(QStringLiteral("1.甲题干"))) << paras.join(u'|').toStdString();
    }
    // SysDir would otherwise keep pointing into the temporary folder.
    InitProgramPaths();
}

// An earlier start made sys/Template beside the teacher's sys/template: 试卷格式 offers the templates of
// both, the exact folder's first and a name met in both once, and a format naming one finds it.
TEST_F(DirectPaper, BothSpellingsOfTheTemplateFolderAreOfferedAndFound)
{
    const qint64 id = add(QStringLiteral("选择题"), QStringLiteral("甲题干"), QStringLiteral("甲答案"));
    QTemporaryDir home;
    test::EnvGuard quorHome("QUOR_HOME", home.path());
    // The paths are read from the environment, so they have to be worked out again after QUOR_HOME
    // is set.
    InitProgramPaths();
    const struct {
        const char* file;
        QString text;
    } templates[] = {
        {"Template/B卷.doc", QStringLiteral("B卷期中考试")},
        {"Template/同名.doc", QStringLiteral("本文件夹的同名模板")},
        {"template/A卷.doc", QStringLiteral("A卷期末考试")},
        {"template/同名.DOC", QStringLiteral("另一文件夹的同名模板")},
    };
    for (const auto& t : templates) {
        const QString path = SysDir + QString::fromUtf8(t.file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        saveTemplate(path, QStringLiteral("标题\r") + t.text); // the paper's name replaces the first paragraph
    }

    Paper paper = onePaper(id);
    {
        FormSJGS dialog(paper);
        QStringList offered;
        for (int i = 0; i < dialog.Combo6->count(); ++i)
            offered << dialog.Combo6->itemText(i);
        // By name A卷 would come first: the exact folder leads.
        EXPECT_EQ(offered, (QStringList{"不使用模板", "B卷.doc", "同名.doc", "A卷.doc"}));
    }
    const struct {
        const char* chosen;
        const char* named; // the name the format keeps, when another case than offered
        QString text;
    } cases[] = {
        {"B卷.doc", nullptr, QStringLiteral("B卷期中考试")},
        {"A卷.doc", nullptr, QStringLiteral("A卷期末考试")},
        {"同名.doc", nullptr, QStringLiteral("本文件夹的同名模板")},
        {"A卷.doc", "A卷.DOC", QStringLiteral("A卷期末考试")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named ? c.named : c.chosen);
        chooseTemplate(paper, QString::fromUtf8(c.chosen));
        // Set after the dialog has confirmed, because confirming writes the offered spelling into
        // the header.
        if (c.named)
            paper[0].templateName = QString::fromUtf8(c.named);
        const QStringList paras = generate(paper);
        EXPECT_TRUE(paras.contains(c.text)) << paras.join(u'|').toStdString();
        EXPECT_TRUE(paras.contains(QStringLiteral("1.甲题干"))) << paras.join(u'|').toStdString();
    }
}

} // namespace

// "生成试卷" of an analysed import document: a fenced group keeps its beginning, the paper keeps the
// big-question headings between its renumbered questions, and a question without an answer keeps its place.
#include "entry/ShiJuanFromImport.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/ui/MessageBoxes.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"

#include <gtest/gtest.h>

using namespace quor;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

const QString kHead = QStringLiteral("试卷名\r班级____________学号____________姓名____________成绩____________\r\r\r");

struct Case {
    const char* name;
    QString source; // the import document's paragraphs
    QString paper;  // the paper document's text after its heading lines
    QString answers;
};

// The import document, analysed as 分析文档 does, then 生成试卷.
void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    office::WordDoc source = office::WordDoc::createHidden();
    source.setText(c.source);
    const QString text = source.text();
    split::SplitOptions options;
    options.mode = split::analysisMode(text);
    split::TiMuFX list;
    list.assign(split::FenXiDOC(split::paragraphTexts(text), options).items, entry::sourceNow(source));
    ui::ScriptedMessageBoxes none; // any box fails the test instead of waiting
    entry::ShiJuanDocs docs = entry::buildShiJuan(source, list, nullptr);
    EXPECT_TRUE(none.shown().isEmpty());
    EXPECT_TRUE(docs.notCopied.isEmpty());
    EXPECT_EQ(docs.paper.text(), kHead + c.paper);
    EXPECT_EQ(docs.answers.text(), c.answers);
    for (office::WordDoc* d : {&source, &docs.paper, &docs.answers})
        d->close();
}

TEST(PaperFromImport, AGroupKeepsItsBeginning)
{
    // Blank and full stop included; only a single question loses its number.
    check({"group", QStringLiteral("1．甲\r\\\\\\\r ．阅读下文\r2．乙\r3．丙\r\\\\\\=2-3\r参考答案\r1．A\r2．B\r3．C"),
           QStringLiteral("1.甲\r\r2. ．阅读下文\r2．乙\r3．丙\r\r"), QStringLiteral("参考答案\r1.A\r2.2．B\r3．C\r")});
}

TEST(PaperFromImport, HeadingsStandBetweenTheQuestions)
{
    const Case cases[] = {
        {"answers after each question",
         QStringLiteral("一、选择题（每小题3分）\r1．甲\r答案：A\r2．乙\r答案：B\r二、填空题（每小题4分，共12分）\r说明：写出过程\r"
                        "3．丙\r答案：C"),
         QStringLiteral("一、选择题（每小题3分）\r\r1.甲\r\r2.乙\r\r二、填空题（每小题4分，共12分）\r说明：写出过程\r\r3.丙\r\r"),
         QStringLiteral("参考答案\r1.A\r2.B\r3.C\r")},
        {"one answer section with a group",
         QStringLiteral("一、选择题\r12．甲\r二、阅读理解（共10分）\r\\\\\\\r阅读下文\r13．乙\r14．丙\r\\\\\\=13-14\r"
                        "三、解答题（共23分）\r15．丁\r参考答案\r一、选择题\r12．A\r二、阅读理解（10分）\r13．B\r14．C\r三、解答题\r15．D"),
         QStringLiteral("一、选择题\r\r1.甲\r\r二、阅读理解（共10分）\r\r2.阅读下文\r13．乙\r14．丙\r\r三、解答题（共23分）\r\r3.丁\r\r"),
         QStringLiteral("参考答案\r1.A\r2.13．B\r14．C\r3.D\r")},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(PaperFromImport, AQuestionWithoutAnswerStaysInItsPlaceWithAnEmptyAnswer)
{
    const Case cases[] = {
        {"middle question", QStringLiteral("1．甲\r答案：A\r2．乙\r答案：B\r3．丙\r丙的图\r4．丁\r答案：D"),
         QStringLiteral("1.甲\r\r2.乙\r\r3.丙\r丙的图\r\r4.丁\r\r"), QStringLiteral("参考答案\r1.A\r2.B\r3.\r4.D\r")},
        {"before a heading", QStringLiteral("1．甲\r答案：A\r2．乙\r二、填空题\r3．丙\r答案：C"),
         QStringLiteral("1.甲\r\r2.乙\r\r二、填空题\r\r3.丙\r\r"), QStringLiteral("参考答案\r1.A\r2.\r3.C\r")},
        {"last question", QStringLiteral("1．甲\r答案：A\r2．乙"), QStringLiteral("1.甲\r\r2.乙\r\r"),
         QStringLiteral("参考答案\r1.A\r2.\r")},
    };
    for (const Case& c : cases)
        check(c);
}

} // namespace

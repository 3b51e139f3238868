// "全部入库" of a paper with big-question headings between its questions: every stored question and
// answer ends before the heading, in both layouts of a paper.
#include "EntryFixture.h"

#include "entry/FormLRTKGrid.h"
#include "entry/split/FenXiDOC.h"
#include "platform/ui/MessageBoxes.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

using namespace quor;
using test::ProgramBank;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

class Headings : public test::EntryFixture {
protected:
    // The import document, analysed as 分析文档 does, handed to the entry grid and stored.
    QStringList storeAll(const QString& paragraphs)
    {
        makeSource(paragraphs);
        const QString text = source.text();
        split::SplitOptions options;
        options.mode = split::analysisMode(text);
        list.assign(split::FenXiDOC(split::paragraphTexts(text), options).items, entry::sourceNow(source));
        entry::fillLRTKGrid(grid, list);
        ui::ScriptedMessageBoxes boxes;
        const entry::BatchResult result = entry::storeAllRows(ProgramBank(), st, list);
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_TRUE(result.failed.isEmpty());
        QStringList stored;
        for (int row = 1; row < grid.rows(); ++row) {
            const qint64 id = entry::GetMFGTiHao(grid, row);
            stored << test::storedText(id, QStringLiteral("ti")) + u'|' + test::storedText(id, QStringLiteral("da"));
        }
        return stored;
    }
};

TEST_F(Headings, AnswersAfterEachQuestion)
{
    EXPECT_EQ(storeAll(QStringLiteral("一、选择题（每小题3分）\r1．甲\r答案：A\r2．乙\r答案：B\r二、填空题（每小题4分，共12分）\r"
                                      "3．丙\r答案：C\r三、解答题（共23分）\r4．丁\r答案：D")),
              (QStringList{"甲|A", "乙|B", "丙|C", "丁|D"}));
}

TEST_F(Headings, OneAnswerSection)
{
    EXPECT_EQ(storeAll(QStringLiteral("一、选择题\r1．甲\r2．乙\r二、填空题（每小题4分，共12分）\r3．丙\r三、解答题（共23分）\r"
                                      "4．丁\r参考答案\r一、选择题\r1．A\r2．B\r二、填空题\r3．C\r三、解答题\r4．D")),
              (QStringList{"甲|A", "乙|B", "丙|C", "丁|D"}));
}

} // namespace

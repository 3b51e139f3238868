// "生成试卷" of an analysed import document: a fenced group keeps its beginning.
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

class PaperFromImport : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (office::WordDoc* d : {&source, &docs.paper, &docs.answers})
            if (!d->isNull())
                d->close();
    }

    // The import document with these paragraphs, analysed as 分析文档 does, then 生成试卷.
    void build(const QString& paragraphs)
    {
        source = office::WordDoc::createHidden();
        source.setText(paragraphs);
        const QString text = source.text();
        split::SplitOptions options;
        options.mode = split::analysisMode(text);
        list.assign(split::FenXiDOC(split::paragraphTexts(text), options).items, entry::sourceNow(source));
        ui::ScriptedMessageBoxes none; // any box fails the test instead of waiting
        docs = entry::buildShiJuan(source, list, nullptr);
        EXPECT_TRUE(none.shown().isEmpty());
        EXPECT_TRUE(docs.notCopied.isEmpty());
    }

    office::WordDoc source;
    split::TiMuFX list;
    entry::ShiJuanDocs docs;
};

TEST_F(PaperFromImport, AGroupKeepsItsBeginning)
{
    build(QStringLiteral("1．甲\r\\\\\\\r ．阅读下文\r2．乙\r3．丙\r\\\\\\=2-3\r参考答案\r1．A\r2．B\r3．C"));
    // Blank and full stop included; only a single question loses its number.
    EXPECT_EQ(docs.paper.text(), kHead + QStringLiteral("1.甲\r\r2. ．阅读下文\r2．乙\r3．丙\r\r"));
    EXPECT_EQ(docs.answers.text(), QStringLiteral("参考答案\r1.A\r2.2．B\r3．C\r"));
}

} // namespace

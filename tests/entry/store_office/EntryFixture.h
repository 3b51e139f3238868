#pragma once
// An import document and its analysed list standing in for the entry window: two hidden documents as
// the panes, the grid of 37 columns, and a bank with its content store.
#include "entry/FormLRTKGrid.h"
#include "entry/LRTKStore.h"
#include "entry/split/FenXiDOC.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"

#include <gtest/gtest.h>

#include <vector>

namespace quor::test {

// One imported row: its slots as the analysis writes them.
struct Slots {
    int tiFrom = 0, tiTo = 0, daFrom = 0, daTo = 0;
    int tiLead = 0, daLead = 0;
    int count = 1; // TiShu
};

class EntryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.open());
        st.panes.ti = office::WordDoc::createHidden();
        st.panes.da = office::WordDoc::createHidden();
        st.grid = &grid;
        grid.setCols(37);
        grid.setRows(1);
    }
    void TearDown() override
    {
        st.panes.ti.close();
        st.panes.da.close();
        source.close();
    }

    // The import document with these paragraphs ("\r" between them) and an analysis of it.
    void makeSource(const QString& paragraphs)
    {
        source.close();
        source = office::WordDoc::createHidden();
        source.setText(paragraphs);
        list.assign({}, entry::sourceNow(source));
        st.source = entry::CutSource{source, list.source()};
    }

    // The import document with these paragraphs, analysed (answers after each question) and handed
    // to the grid as the entry window takes it.
    void analyse(const QString& paragraphs)
    {
        makeSource(paragraphs);
        split::SplitOptions o;
        o.mode = 2;
        list.assign(split::FenXiDOC(split::paragraphTexts(source.text()), o).items, entry::sourceNow(source));
        st.source = entry::CutSource{source, list.source()};
        entry::fillLRTKGrid(grid, list);
    }

    // A new grid row with the slots and the question's first paragraph; returns its number.
    int addRow(const Slots& s, const QString& firstParagraph = QString())
    {
        const int r = grid.rows();
        grid.setRows(r + 1);
        auto put = [&](int col, int v) {
            if (v != 0)
                grid.setTextMatrix(r, col, QString::number(v));
        };
        put(split::TiMuDuanQi, s.tiFrom);
        put(split::TiMuDuanZhi, s.tiTo);
        put(split::DaAnDuanQi, s.daFrom);
        put(split::DaAnDuanZhi, s.daTo);
        put(split::TiHaoChang, s.tiLead);
        put(split::DaAnBiaoChang, s.daLead);
        put(split::TiShu, s.count);
        grid.setTextMatrix(r, split::TiMuWenBen, firstParagraph);
        return r;
    }

    static QString textOf(const office::WordDoc& d) { return d.text().trimmed(); }

    FixtureStoreBank bank;
    ui::FlexGrid grid;
    office::WordDoc source;
    split::TiMuFX list;
    entry::EntryStore st;
};

} // namespace quor::test

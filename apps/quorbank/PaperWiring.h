#pragma once
// The hooks between the main window and the paper centre, which live in folders that do not see each
// other: the menu items, the main window's replacement through paperCentreLinks(), and "浏览替换".
#include "browse/Formmain.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "core/links/PaperCentreLinks.h"
#include "core/links/PaperLinks.h"
#include "core/links/QueryLinks.h"
#include "papers/FormSJZX.h"
#include "papers/FormTOWORD.h"
#include "platform/ui/FlexGrid.h"

#include <QPointer>
#include <QWidget>

namespace quor {

// paperCentreLinks() from the paper centre's members.
inline void wirePaperCentreLink(papers::FormSJZX& w)
{
    PaperCentreLinks& link = paperCentreLinks();
    link.focus = [&w] {
        // A closed paper centre is only hidden: it comes back with the row still picked.
        if (!w.isVisible())
            w.show();
        w.raise();
        w.activateWindow();
    };
    link.CTJC = [&w](qint64 id) { return w.CTJC(id); };
    link.CurPaper = [&w] { return w.CurPaper; };
    link.OldID = [&w] { return w.OldID(); };
    link.TiHuanTiMu = [&w](int row, const QStringList& cells) { w.TiHuanTiMu(row, cells); };
}

// "试卷中心": the window is made on first use, and only then does the main window's replacement
// find it.
inline void showPaperCentre(OpenBank& bank, OpenPaper& paper)
{
    papers::FormSJZX::showWindow(bank, paper);
    wirePaperCentreLink(papers::FormSJZX::instance(bank, paper));
}

inline QPointer<Formmain>& mainWindowForPapers()
{
    static QPointer<Formmain> main;
    return main;
}

// "导出到Word": the export window gets the main grid's header and the rows of its page.
inline void showExportToWord(OpenBank& bank)
{
    Formmain* main = mainWindowForPapers();
    if (!main)
        return;
    papers::ExportSource source;
    for (int c = 0; c <= 26; ++c)
        source.header << (queryLinks().gridHeader ? queryLinks().gridHeader(c) : QString());
    const ui::FlexGrid& grid = *main->MSFlexGrid1;
    for (int r = 1; r < grid.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < TimuColumnCount; ++c)
            row << (c < grid.cols() ? grid.textMatrix(r, c) : QString());
        source.pageRows.push_back(row);
    }
    papers::FormTOWORD::showModal(bank, main, std::move(source));
}

// "浏览替换" brings the main window to the front; the export reads its grid.
inline void wireMainWindow(Formmain* main)
{
    mainWindowForPapers() = main;
    papers::FormSJZX::focusMainWindowHook() = [w = QPointer<QWidget>(main)] {
        if (!w)
            return;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    };
}

// The paper hooks on bank and paper, which outlive them.
inline void wirePaperLinks(OpenBank& bank, OpenPaper& paper)
{
    paperLinks().ShowPaperCentre = [&bank, &paper] { showPaperCentre(bank, paper); };
    paperLinks().ShowExportToWord = [&bank] { showExportToWord(bank); };
    // The automatic assembly window's "试卷中心" button.
    paperCentreLinks().show = [&bank, &paper] { showPaperCentre(bank, paper); };
}

} // namespace quor

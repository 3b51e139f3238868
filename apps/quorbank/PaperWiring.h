#pragma once
// The hooks between the main window and the paper centre, which live in folders that do not see each
// other: the menu items, the main window's replacement through paperCentreLink(), and "浏览替换".
#include "browse/PaperCentreLink.h"
#include "browse/PaperLinks.h"
#include "papers/FormSJZX.h"

#include <QPointer>
#include <QWidget>

namespace quor {

// paperCentreLink() from the paper centre's members.
inline void wirePaperCentreLink(papers::FormSJZX& w)
{
    PaperCentreLink& link = paperCentreLink();
    link.focus = [&w] {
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
inline void showPaperCentre()
{
    papers::FormSJZX::showWindow();
    wirePaperCentreLink(papers::FormSJZX::instance());
}

// "浏览替换" brings the main window to the front.
inline void wireMainWindow(QWidget* main)
{
    papers::FormSJZX::focusMainWindowHook() = [w = QPointer<QWidget>(main)] {
        if (!w)
            return;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    };
}

inline void wirePaperLinks()
{
    paperLinks().ShowPaperCentre = &showPaperCentre;
}

} // namespace quor

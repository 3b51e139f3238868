#pragma once
// Whether an office pane's document view fills the pane. Header-only.
#include "platform/office/DocPane.h"
#include "platform/os/Error.h"

#include <QRect>
#include <QString>
#include <string>

namespace quor::test {

// The office's document view fills its pane: no more than the scroll bars' breadth of its width and a
// tenth of its height is lost (a view left at the size the pane had when it was made shows a sliver).
inline bool viewFillsPane(office::DocPane* pane)
{
    try {
        const QRect seen = pane->visibleArea();
        const double perPixel = pane->twipsPerPixel();
        return seen.width() > (pane->width() - 40) * perPixel && seen.height() > pane->height() * perPixel / 10;
    } catch (const Error&) {
        return false;
    }
}

inline std::string paneView(office::DocPane* pane)
{
    const QRect seen = pane->visibleArea();
    return QStringLiteral("%1 x %2 twips seen in a pane of %3 x %4 pixels")
        .arg(seen.width())
        .arg(seen.height())
        .arg(pane->width())
        .arg(pane->height())
        .toStdString();
}

} // namespace quor::test

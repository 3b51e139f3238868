#include "core/bank/MDLWord.h"

#include "core/bank/MdlSYS.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"

#include <QDir>
#include <QScopeGuard>

namespace quor {

namespace {

QString valueText(const QVariant& v)
{
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return NumText(v.toDouble());
    return v.toString();
}

} // namespace

void StartWord()
{
    try {
        office::OfficeApp::instance().ensureRunning();
    } catch (...) {
        // no office: each document command reports its own failure
    }
}

bool IsWordClosed(const office::WordDoc& doc)
{
    return !doc.answers();
}

void MakeDocInPic(const office::WordDoc& doc, office::DocPane*& hwnd, QWidget* pic, const StepRunner& step)
{
    hwnd = nullptr;
    if (!pic)
        return;
    office::DocPane* pane = pic->findChild<office::DocPane*>(QString(), Qt::FindDirectChildrenOnly);
    const bool made = !pane;
    if (made)
        pane = new office::DocPane(pic);
    // A pane made here that shows nothing does not stay.
    auto dropEmpty = qScopeGuard([&] {
        if (made && !hwnd)
            delete pane;
    });
    // No white space between pages.
    pane->setPageBoundaries(false);
    // The pane itself reaches 3 pixels beyond pic's edges: the office window fills it exactly. Placed
    // before the document comes, so that the office makes its window at that size.
    pane->setGeometry(-3, -3, pic->width() + 6, pic->height() + 6);
    pane->setOverhang(QMargins());
    if (!step([&] { pane->setDocument(doc); }))
        return;
    hwnd = pane;
    pane->raise();
    pane->show();
}

// Both switch each bar on its own and skip what fails; nothing may reach the caller.
void SetWordBars(office::WordDoc& doc, bool flag)
{
    try {
        doc.setBars(flag);
    } catch (...) {
    }
}

void SetWordBars(office::DocPane* pane, bool flag)
{
    try {
        if (pane)
            pane->setBars(flag);
    } catch (...) {
    }
}

void MarkPanesUnedited(const QList<office::DocPane*>& panes) noexcept
{
    for (office::DocPane* pane : panes) {
        try {
            if (pane && pane->hasDocument())
                pane->setModified(false);
        } catch (...) {
        }
    }
}

void MarkPaneStored(office::DocPane* pane) noexcept
{
    try {
        if (pane && pane->hasDocument())
            pane->markStored();
    } catch (...) {
        // It still counts as edited: an end would name more than was lost, never less.
    }
}

bool PaneHoldsEdit(const office::DocPane* pane) noexcept
{
    try {
        return pane && pane->hasDocument() && pane->edited();
    } catch (...) {
        return false;
    }
}

QString WordPaiXuInfo(const QVariant& number, const QVariant& type, const QVariant& id)
{
    return QStringLiteral("[题目标志：题号=") + valueText(number) + QStringLiteral("，题型=") + valueText(type) +
           QStringLiteral("，库编号=") + valueText(id) + QStringLiteral(" ]");
}

} // namespace quor

/*
 * Connects the main window to the query, sort and settings dialogs: a button and three actions
 * open them, and callbacks stored through queryLinks() let other code refresh the window's list
 * and read its grid headings.
 */
#include "browse/Formmain.h"

#include "core/links/QueryLinks.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "query/FormSZ.h"
#include "query/FormSouSuoPaiXu.h"
#include "query/frmquer.h"

#include <QAction>
#include <QPushButton>

namespace quor {

using ui::ErrorScope;

void Formmain::WireQuery()
{
    // The callbacks capture this, so none may be called once the window is destroyed.
    QueryLinks& hooks = queryLinks();
    hooks.showQuestionList = [this] { ShowRS(1, true); };
    hooks.settingsApplied = [this] {
        SetDocRec();
        ShowMFG();
    };
    // Headings are in grid row 0; with 5 columns, col -1 or 5 yields an empty string.
    hooks.gridHeader = [this](int col) {
        return col >= 0 && col < MSFlexGrid1->cols() ? MSFlexGrid1->textMatrix(0, col) : QString();
    };

    Command10->setEnabled(true);
    connect(Command10, &QPushButton::clicked, this, [this] { Command16_Click(); });
    WireActions({
        {msChaXun, &Formmain::Command16_Click},
        {msPanxu, &Formmain::msPanxu_Click},
        {mSettings, &Formmain::mSettings_Click},
    });
}

void Formmain::Command16_Click()
{
    // GridMode is set first, so whatever ShowQuery runs already sees FIND.
    ErrorScope::run(QStringLiteral("Private Sub Command16_Click()") + kUnit, [&] {
        GridMode = QStringLiteral("FIND");
        frmquer::instance(m_bank).ShowQuery();
    });
}

void Formmain::msPanxu_Click() { FormSouSuoPaiXu::showDialog(m_bank, this); }

void Formmain::mSettings_Click() { FormSZ::showModal(m_bank, this); }

} // namespace quor

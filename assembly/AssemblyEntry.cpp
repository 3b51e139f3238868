/*
 * Passes each call on to the paper set-up dialog or to the single structure window, so callers
 * need neither window's class.
 */
#include "assembly/AssemblyEntry.h"

#include "assembly/FormOpenShiJuan.h"
#include "assembly/FormSJXX.h"

namespace quor {

void OpenPaperSetup(OpenBank& bank, OpenPaper& paper, const QString& caption)
{
    FormOpenShiJuan::open(bank, paper, caption);
}

int StructureSelDaTi(OpenBank& bank, OpenPaper& paper)
{
    // Asking exists() first keeps a mere query from creating the window.
    return FormSJXX::exists() ? FormSJXX::instance(bank, paper).SelDaTi : -1;
}

void StructureShowSJXX(OpenBank& bank, OpenPaper& paper)
{
    FormSJXX::instance(bank, paper).ShowSJXX();
}

void ShowStructureWindow(OpenBank& bank, OpenPaper& paper)
{
    FormSJXX& window = FormSJXX::instance(bank, paper);
    window.show();
    window.raise();
}

} // namespace quor

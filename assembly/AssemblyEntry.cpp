#include "assembly/AssemblyEntry.h"

#include "assembly/FormOpenShiJuan.h"
#include "assembly/FormSJXX.h"

namespace quor {

void OpenPaperSetup(OpenBank& bank, const QString& caption)
{
    FormOpenShiJuan::open(bank, caption);
}

int StructureSelDaTi(OpenBank& bank)
{
    return FormSJXX::exists() ? FormSJXX::instance(bank).SelDaTi : -1;
}

void StructureShowSJXX(OpenBank& bank)
{
    FormSJXX::instance(bank).ShowSJXX();
}

void ShowStructureWindow(OpenBank& bank)
{
    FormSJXX& window = FormSJXX::instance(bank);
    window.show();
    window.raise();
}

} // namespace quor

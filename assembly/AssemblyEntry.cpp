#include "assembly/AssemblyEntry.h"

#include "assembly/FormOpenShiJuan.h"
#include "assembly/FormSJXX.h"

namespace quor {

void OpenPaperSetup(const QString& caption)
{
    FormOpenShiJuan::open(caption);
}

int StructureSelDaTi()
{
    return FormSJXX::exists() ? FormSJXX::instance().SelDaTi : -1;
}

void StructureShowSJXX()
{
    FormSJXX::instance().ShowSJXX();
}

void ShowStructureWindow()
{
    FormSJXX& window = FormSJXX::instance();
    window.show();
    window.raise();
}

} // namespace quor

/*
 * Gives the inherited progress window its object name, title and first caption.
 */
#include "core/windows/FormJDT.h"

#include "core/bank/ProgramState.h"

#include <QLabel>

namespace quor {

FormJDT::FormJDT(QWidget* parent) : ui::ProgressWindow(parent)
{
    setObjectName(QStringLiteral("FormJDT"));
    setWindowTitle(AppTitle);
    Label1->setText(QStringLiteral("生成Word文档"));
}

} // namespace quor

#include "platform/ui/ErrorScope.h"

#include "platform/os/Error.h"

namespace quor::ui {

QString ErrorScope::boxText(const QString& description, const QString& procedure)
{
    return QStringLiteral("程序模块遇到错误，请选择处理方式：\n\n") + description + QStringLiteral("   - ") + procedure
         + QStringLiteral("\n\n是：重试\n否：执行下一步操作\n取消：退出当前操作");
}

Answer ErrorScope::ask(const QString& description, const QString& procedure)
{
    return MsgBox(boxText(description, procedure), Buttons::YesNoCancel, Icon::None, QStringLiteral("错误"));
}

QString ErrorScope::describe(const std::exception& e)
{
    if (const auto* q = dynamic_cast<const quor::Error*>(&e))
        return q->text();
    return QString::fromUtf8(e.what());
}

bool ErrorScope::handle(const QString& description)
{
    switch (ask(description, m_procedure)) {
    case Answer::Yes: return true;
    case Answer::No: return false;
    default:
        m_cancelled = true;
        throw Cancelled{};
    }
}

} // namespace quor::ui

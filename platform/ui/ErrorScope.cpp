/*
 * Turns a caught exception into a sentence and a box, and the answer into what the step loop in
 * the header does next: retry, skip, or leave the procedure by a throw. The free tellError
 * functions serve errors caught outside that loop and keep its rule for lasting causes.
 */
#include "platform/ui/ErrorScope.h"

#include "platform/os/Error.h"

namespace quor::ui {

QString ErrorScope::boxText(const QString& description, const QString& procedure, bool retryable)
{
    return QStringLiteral("程序模块遇到错误，请选择处理方式：\n\n") + description + QStringLiteral("   - ") + procedure
        + QStringLiteral("\n\n") + (retryable ? QStringLiteral("是：重试\n") : QString())
        + QStringLiteral("否：执行下一步操作\n取消：退出当前操作");
}

Answer ErrorScope::ask(const QString& description, const QString& procedure, bool retryable)
{
    return MsgBox(boxText(description, procedure, retryable), retryable ? Buttons::YesNoCancel : Buttons::NoCancel,
                  Icon::None, QStringLiteral("错误"));
}

bool ErrorScope::canRetry(const std::exception& e)
{
    // A foreign exception carries no such flag, so it counts as retryable.
    const auto* q = dynamic_cast<const quor::Error*>(&e);
    return !q || q->retryable();
}

QString ErrorScope::describe(const std::exception& e)
{
    if (const auto* q = dynamic_cast<const quor::Error*>(&e))
        return q->text();
    return QString::fromUtf8(e.what());
}

bool ErrorScope::handle(const QString& description, bool retryable)
{
    switch (ask(description, m_procedure, retryable)) {
    case Answer::Yes: return true;
    case Answer::No: return false;
    // Every answer but Yes and No cancels. leave() throws, so this branch returns no value.
    default:
        leave();
    }
}

bool tellError(const std::exception& e, const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    if (!sayNow(e))
        return false;
    MsgBox(text, buttons, icon, title);
    return true;
}

bool tellError(const std::exception& e, Icon icon)
{
    return tellError(e, ErrorScope::describe(e), Buttons::Ok, icon);
}

} // namespace quor::ui

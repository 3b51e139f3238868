#pragma once
// An office kept working inside one call of ours, as an office busy for another client or spinning in its
// own loop holds the teacher's call. For tests of the call watch; the test links quor_uno and
// quor_platform_office (the office's Basic is reached through that folder's private header).
#include "platform/office/OfficeScript_p.h"
#include "platform/os/Error.h"

#include <com/sun/star/script/provider/XScript.hpp>

namespace quor::test {

// Keeps the office working for ms milliseconds inside one call (its Basic loop lets the office's events
// in, as all Basic does); empty, or the error the call failed with.
inline QString spinOffice(int ms)
{
    namespace css = ::com::sun::star;
    const QString source = QStringLiteral("Function Spin(nMs As Long) As Long\n"
                                          "    Dim nStart As Long\n"
                                          "    nStart = GetSystemTicks()\n"
                                          "    Do While GetSystemTicks() - nStart < nMs\n"
                                          "    Loop\n"
                                          "    Spin = 1\n"
                                          "End Function\n");
    try {
        const css::uno::Reference<css::script::provider::XScript> script =
            office::uno::installBasic(QStringLiteral("QuorSpinTest"), {{QStringLiteral("Spins"), source}})
                ->getScript("vnd.sun.star.script:QuorSpinTest.Spins.Spin?language=Basic&location=application");
        css::uno::Sequence<sal_Int16> outIndex;
        css::uno::Sequence<css::uno::Any> outArgs;
        const css::uno::Any args[] = {css::uno::Any(sal_Int32(ms))};
        sal_Int32 done = 0;
        script->invoke(css::uno::Sequence<css::uno::Any>(args, 1), outIndex, outArgs) >>= done;
        return done == 1 ? QString() : QStringLiteral("Spin answered %1").arg(done);
    } catch (...) {
        try {
            office::uno::rethrowAsError(QStringLiteral("运行"));
        } catch (const Error& e) {
            return e.text();
        }
    }
    return {};
}

} // namespace quor::test

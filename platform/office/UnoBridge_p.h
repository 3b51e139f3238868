#pragma once
// Private to platform/office: the UNO side of the running office and small conversions.
// Only .cpp files of this folder include it.
#include "platform/os/Error.h"

#include <QString>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <exception>
#include <initializer_list>
#include <utility>

namespace quor::office::uno {

namespace css = ::com::sun::star;
using css::uno::Reference;
using ::rtl::OUString;

// The running office, started (or restarted) on demand; each throws quor::Error when it cannot start.
Reference<css::uno::XComponentContext> context();
Reference<css::lang::XMultiComponentFactory> serviceManager();
Reference<css::frame::XDesktop2> desktop();

// A service of the office, created in its component context.
template <class I>
Reference<I> create(const char* service)
{
    Reference<I> r(serviceManager()->createInstanceWithContext(OUString::createFromAscii(service), context()),
                   css::uno::UNO_QUERY_THROW);
    return r;
}

inline QString toQString(const OUString& s)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.getStr()), s.getLength());
}

inline OUString toOUString(const QString& s)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

// Named arguments of load, store and insert calls: args({arg("Hidden", Any(true)), ...}).
inline css::beans::PropertyValue arg(const char* name, const css::uno::Any& value)
{
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

inline css::uno::Sequence<css::beans::PropertyValue> args(std::initializer_list<css::beans::PropertyValue> l)
{
    return css::uno::Sequence<css::beans::PropertyValue>(l.begin(), sal_Int32(l.size()));
}

// file:// URL of a local path (made absolute), as loadComponentFromURL and storeToURL expect.
OUString fileUrl(const QString& path);

// what: what was being done, e.g. "打开文档 /tmp/a.doc" or "insert file /tmp/a.doc".
quor::Error toError(const css::uno::Exception& e, const QString& what);

// Inside a catch block: turns the exception in flight (UNO, quor::Error or std) into quor::Error, or
// OfficeGone when the office went away (or, given the office's generation when the work began, was
// replaced since).
[[noreturn]] void rethrowAsError(const QString& what, quint64 generation = 0);
quint64 officeGeneration();

// Runs f and drops whatever it throws: for steps that may fail on their own (a bar the office lacks, a
// window already gone).
template <class F>
void ignoringErrors(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

// Runs f; any exception leaves as quor::Error naming what.
template <class F>
auto guarded(const QString& what, F&& f) -> decltype(f())
{
    const quint64 generation = officeGeneration();
    try {
        return std::forward<F>(f)();
    } catch (...) {
        rethrowAsError(what, generation);
    }
}

} // namespace quor::office::uno

// Walking a document paragraph by paragraph over the pipe costs a round trip per call; a 20-page paper
// has hundreds of paragraphs. The walk therefore runs inside the office, as a Basic module (basic/WordText.bas)
// that this file installs with our other modules into the office's own library container, and comes back in
// one call.
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"
#include "platform/office/WordLayout_p.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/io/XSequenceOutputStream.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderFactory.hpp>
#include <typelib/typedescription.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <exception>
#include <thread>

namespace quor::office::uno {

namespace {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

// Both installBasic and the script URIs built here use this name, so runScript reaches only
// modules that were installed into this library.
const char* const kLibrary = "QuorOffice";
const char* const kModule = "WordText";
// The counts' module (python/QuorCounts.py), a file of the profile's own scripts.
const char* const kCountScript = "QuorCounts.py";
// Upper limit on stream reads under way at once in copyOut, the calling thread's own included:
// with 4, at most three threads are started.
constexpr size_t kByteLanes = 4;

// Script objects fetched from one office, marked with that office's generation. They are
// references into that process, so scripts() replaces them all when the generation changes.
struct Scripts {
    quint64 generation = 0;
    Reference<css::script::provider::XScriptProvider> provider;
    // runCountScript keeps its entries here too, under keys of the form "QuorCounts.py$function".
    std::map<QString, Reference<css::script::provider::XScript>> byName; // "Module.Function"
    Reference<css::script::provider::XScript> layout;
    Reference<css::script::provider::XScript> paragraphs;
    Reference<css::script::provider::XScript> setTexts;
    Reference<css::script::provider::XScript> setTagged;
    Reference<css::script::provider::XScript> paragraphBefore;
    Reference<css::script::provider::XScript> copyOut;
};

// Hands out the cache as it stands. heldScripts and releaseScripts use this instead of scripts(),
// so that looking at the cache or dropping it never starts an office.
Scripts& held()
{
    static Scripts s;
    return s;
}

// The way to the cache for calls that run a script: it starts the office when needed, installs the
// WordText module and fetches its six functions, then answers from the cache until the generation
// changes.
Scripts& scripts()
{
    Scripts& s = held();
    OfficeApp& app = OfficeApp::instance();
    // The generation alone is not enough: a new or released cache has generation 0 and no scripts,
    // and the test of layout keeps it from being taken for a filled one.
    if (s.generation == app.generation() && s.layout.is())
        return s; // a dead office fails the call itself; its documents are refused before this
    app.ensureRunning();
    const QString text = QString::fromLatin1(kModule);
    const Reference<css::script::provider::XScriptProvider> provider =
        installBasic(QString::fromLatin1(kLibrary), {{text, basicSource(text)}});
    const OUString lib = OUString::createFromAscii(kLibrary);
    const OUString module = OUString::createFromAscii(kModule);
    // For "Layout" this gives
    // "vnd.sun.star.script:QuorOffice.WordText.Layout?language=Basic&location=application".
    auto uri = [&](const char* fn) {
        return "vnd.sun.star.script:" + lib + "." + module + "." + OUString::createFromAscii(fn) +
               "?language=Basic&location=application";
    };
    s.layout = provider->getScript(uri("Layout"));
    s.paragraphs = provider->getScript(uri("Paragraphs"));
    s.setTexts = provider->getScript(uri("SetTexts"));
    s.setTagged = provider->getScript(uri("SetTagged"));
    s.paragraphBefore = provider->getScript(uri("ParagraphBefore"));
    s.copyOut = provider->getScript(uri("CopyOut"));
    s.provider = provider;
    // These entries came from the previous provider. runScript and runCountScript fetch only where
    // an entry is null, so one left here would be called in the old office.
    s.byName.clear();
    // Set last, and read again because ensureRunning may have started a new office. When a step
    // above throws, the old number stays and the next call does the whole setup again.
    s.generation = app.generation();
    return s;
}

// The out parameters are dropped: a script reports its result, and its failure text, through the
// return value alone.
Any invoke(const Reference<css::script::provider::XScript>& script, const Sequence<Any>& args)
{
    Sequence<sal_Int16> outIndex;
    Sequence<Any> outArgs;
    return script->invoke(args, outIndex, outArgs);
}

bool isInterfaceSequence(const Any& r)
{
    if (r.getValueTypeClass() != css::uno::TypeClass_SEQUENCE)
        return false;
    typelib_TypeDescription* td = nullptr;
    TYPELIB_DANGER_GET(&td, r.getValueTypeRef());
    // The class test above makes this cast valid: a sequence's description is an indirect one, and
    // its pType names the element type.
    const bool yes = td && reinterpret_cast<typelib_IndirectTypeDescription*>(td)->pType->eTypeClass ==
                               typelib_TypeClass_INTERFACE;
    TYPELIB_DANGER_RELEASE(td);
    return yes;
}

// Basic hands an array back typed by its elements: strings, objects or mixed.
Sequence<Any> elements(const Any& r)
{
    Sequence<Any> out;
    // Extraction into a sequence of Any works only when the array has exactly that type. An array
    // of strings alone arrives as a sequence of strings and has to be wrapped element by element
    // below.
    if (r >>= out)
        return out;
    Sequence<OUString> strings;
    if (r >>= strings) {
        out.realloc(strings.getLength());
        for (sal_Int32 i = 0; i < strings.getLength(); ++i)
            out.getArray()[i] <<= strings[i];
        return out;
    }
    // A sequence of text ranges, say, does not extract as a sequence of XInterface, because the
    // types differ. Its memory is therefore read directly, which holds only after this check of
    // the element type.
    if (isInterfaceSequence(r)) {
        // A sequence of some interface: every interface sequence holds plain references.
        const auto& objects = *static_cast<const Sequence<Reference<css::uno::XInterface>>*>(r.getValue());
        out.realloc(objects.getLength());
        // Each Any takes a reference of its own, so the result stays valid after r is gone.
        for (sal_Int32 i = 0; i < objects.getLength(); ++i)
            out.getArray()[i] <<= objects[i];
        return out;
    }
    // What is left, such as a lone string or an array of whole numbers, is an error here; the
    // message names the type received.
    throw Error(QStringLiteral("办公软件的脚本返回了意外的类型：") + toQString(r.getValueTypeName()));
}

// The paragraph numbers a script takes.
Sequence<sal_Int32> indexSequence(const std::vector<int>& wanted)
{
    Sequence<sal_Int32> w(sal_Int32(wanted.size()));
    for (size_t i = 0; i < wanted.size(); ++i)
        w.getArray()[i] = wanted[i];
    return w;
}

// The first n texts, one for each wanted paragraph.
Sequence<OUString> textSequence(const QStringList& texts, size_t n)
{
    Sequence<OUString> t(static_cast<sal_Int32>(n));
    // texts must hold at least n strings; further ones are ignored.
    for (size_t i = 0; i < n; ++i)
        t.getArray()[i] = toOUString(texts[qsizetype(i)]);
    return t;
}

// A changing script answers (count, failure): the count of paragraphs it set or made.
int setCount(const Sequence<Any>& r, const QString& failed = QStringLiteral("办公软件设置段落文本失败："))
{
    return scriptCount(r, failed);
}

} // namespace

// Gives null when the cache belongs to another office than the current one, so that a caller does
// not get a provider of a process that was replaced.
Reference<css::script::provider::XScriptProvider> heldScripts() noexcept
{
    const Scripts& s = held();
    return s.generation == OfficeApp::instance().generation() ? s.provider : nullptr;
}

void releaseScripts() noexcept
{
    try {
        // Assigning an empty Scripts releases every reference and sets the generation back to 0,
        // so the next scripts() call installs and fetches anew. The releases can throw, and an
        // exception leaving this noexcept function would end the program.
        held() = {};
    } catch (...) {
        // An office that is gone fails the releases: they are dropped all the same.
    }
}

// Reads the module from the resources built into the program: "WordText" comes from
// ":/quor/office/basic/WordText.bas".
QString basicSource(const QString& module)
{
    QFile f(QStringLiteral(":/quor/office/basic/%1.bas").arg(module));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("程序缺少办公软件脚本模块 %1").arg(module));
    return QString::fromUtf8(f.readAll());
}

// Puts the modules into the library and returns a provider for their functions. The source has to
// be in the container before a script is fetched, so the provider is made last.
Reference<css::script::provider::XScriptProvider> installBasic(const QString& library,
                                                               const std::vector<std::pair<QString, QString>>& modules)
{
    Reference<css::script::XLibraryContainer> libs =
        create<css::script::XLibraryContainer>("com.sun.star.script.ApplicationScriptLibraryContainer");
    const OUString lib = toOUString(library);
    // createLibrary fails on a name that exists, and a profile used before already has the
    // library.
    if (!libs->hasByName(lib))
        libs->createLibrary(lib);
    // A library kept in the profile may be known by name but not loaded yet; it is loaded before
    // its modules are looked up and replaced.
    libs->loadLibrary(lib);
    Reference<css::container::XNameContainer> container(libs->getByName(lib), UNO_QUERY_THROW);
    // Written anew for each office: a profile from an older program gets the current code.
    for (const auto& [name, text] : modules) {
        const OUString m = toOUString(name);
        const Any source(toOUString(text));
        // Two calls are needed because replaceByName fails on a missing name and insertByName on
        // one that is taken.
        if (container->hasByName(m))
            container->replaceByName(m, source);
        else
            container->insertByName(m, source);
    }
    Reference<css::script::provider::XScriptProviderFactory> factory(
        context()->getValueByName("/singletons/com.sun.star.script.provider.theMasterScriptProviderFactory"),
        UNO_QUERY_THROW);
    return Reference<css::script::provider::XScriptProvider>(factory->createScriptProvider(Any(OUString())),
                                                             UNO_QUERY_THROW);
}

// Checks the pair (count, failure text) and returns the count. (3, "") gives 3, and 0 is a valid
// count; (-1, "x") throws failed followed by "x". An answer with fewer than two elements throws
// failed alone.
int scriptCount(const Sequence<Any>& r, const QString& failed)
{
    sal_Int32 n = -1;
    OUString failure;
    if (r.getLength() < 2 || !(r[0] >>= n) || n < 0) {
        if (r.getLength() > 1)
            r[1] >>= failure;
        throw Error(failed + toQString(failure));
    }
    return int(n);
}

// Runs any function of a module in the library. scripts() installs only WordText, so another
// module must have been put there through installBasic first.
Sequence<Any> runScript(const char* module, const char* function, const Sequence<Any>& args)
{
    // Comes before the map is touched, since scripts() may clear it.
    Scripts& s = scripts();
    const QString name = QString::fromLatin1(module) + QLatin1Char('.') + QString::fromLatin1(function);
    // A first use creates a null entry. If getScript throws, the entry stays null and the next
    // call tries again.
    Reference<css::script::provider::XScript>& script = s.byName[name];
    if (!script.is())
        script = s.provider->getScript("vnd.sun.star.script:" + OUString::createFromAscii(kLibrary) + "." +
                                       toOUString(name) + "?language=Basic&location=application");
    return elements(invoke(script, args));
}

// "location=user" points to the profile's own Scripts/python folder, the one installCountScript
// writes to; file name and folder must agree between the two.
OUString countScriptUri(const char* function)
{
    return "vnd.sun.star.script:" + OUString::createFromAscii(kCountScript) + "$" + OUString::createFromAscii(function)
        + "?language=Python&location=user";
}

// The Python counterpart of runScript, with the same provider and cache: the language named in the
// URI decides who runs the function.
Sequence<Any> runCountScript(const char* function, const Sequence<Any>& args)
{
    Scripts& s = scripts();
    const QString name = QString::fromLatin1(kCountScript) + QLatin1Char('$') + QString::fromLatin1(function);
    Reference<css::script::provider::XScript>& script = s.byName[name];
    if (!script.is())
        script = s.provider->getScript(countScriptUri(function));
    return elements(invoke(script, args));
}

// Works on files alone and makes no call to the office, so it can run before one is started on the
// profile.
void installCountScript(const QString& profile)
{
    QFile source(QStringLiteral(":/quor/office/python/%1").arg(QString::fromLatin1(kCountScript)));
    const QString folder = profile + QStringLiteral("/user/Scripts/python");
    if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(folder))
        throw Error(QStringLiteral("无法写入办公软件脚本：%1").arg(folder));
    // A folder made read-only keeps its old file: it is made writable first.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves the earlier script whole. This is why the folder itself must be writable.
    QSaveFile out(folder + QLatin1Char('/') + QString::fromLatin1(kCountScript));
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.commit())
        throw Error(QStringLiteral("无法写入办公软件脚本：%1").arg(out.fileName()));
}

void readLayout(const Reference<css::text::XTextDocument>& doc, QString& text, QString& meta)
{
    const Any args[] = {Any(doc)};
    const Any r = invoke(scripts().layout, Sequence<Any>(args, 1));
    const Sequence<Any> parts = elements(r);
    OUString t, m;
    // The first two elements are the text and the structure, and both must be strings.
    if (parts.getLength() < 2 || !(parts[0] >>= t) || !(parts[1] >>= m))
        throw Error(QStringLiteral("办公软件读取文本没有结果"));
    OUString failure;
    // Any string in third place counts as a failure, even beside a text and a structure. The
    // caller's strings are assigned only after this, so they keep their values when it throws.
    if (parts.getLength() > 2 && (parts[2] >>= failure))
        throw Error(QStringLiteral("办公软件读取文本失败：") + toQString(failure));
    text = toQString(t);
    meta = toQString(m);
}

std::vector<Reference<css::text::XTextRange>> readParagraphs(const Reference<css::text::XTextDocument>& doc,
                                                             const std::vector<int>& wanted)
{
    const Any args[] = {Any(doc), Any(indexSequence(wanted))};
    const Any r = invoke(scripts().paragraphs, Sequence<Any>(args, 2));
    const Sequence<Any> found = elements(r);
    // The answer must have one element for each wanted number. With another count, a lone string
    // is the script's failure text.
    if (size_t(found.getLength()) != wanted.size()) {
        OUString failure;
        if (found.getLength() == 1 && (found[0] >>= failure))
            throw Error(QStringLiteral("办公软件读取段落失败：") + toQString(failure));
        throw Error(QStringLiteral("办公软件读取段落没有结果"));
    }
    std::vector<Reference<css::text::XTextRange>> out;
    out.reserve(wanted.size());
    // An element that is no text range becomes a null reference instead of being skipped, so
    // out[i] stays element i of the answer.
    for (const Any& a : found)
        out.emplace_back(a, css::uno::UNO_QUERY);
    return out;
}

int setParagraphTexts(const Reference<css::text::XTextDocument>& doc, const std::vector<int>& wanted,
                      const QStringList& texts, const QString& onlyIf)
{
    // Nothing wanted means no call, and so no office started for it.
    if (wanted.empty())
        return 0;
    // The script takes its arguments by position, so this order must match the parameters of
    // SetTexts. texts needs at least as many entries as wanted.
    const Any args[] = {Any(doc), Any(indexSequence(wanted)), Any(textSequence(texts, wanted.size())),
                        Any(toOUString(onlyIf))};
    return setCount(elements(invoke(scripts().setTexts, Sequence<Any>(args, 4))));
}

int setTaggedParagraphTexts(const Reference<css::text::XTextDocument>& doc, const QString& tag,
                            const std::vector<int>& wanted, const QStringList& texts)
{
    if (wanted.empty())
        return 0;
    // Here the tag comes second, before the numbers, while SetTexts takes its condition last.
    const Any args[] = {Any(doc), Any(toOUString(tag)), Any(indexSequence(wanted)),
                        Any(textSequence(texts, wanted.size()))};
    return setCount(elements(invoke(scripts().setTagged, Sequence<Any>(args, 4))));
}

void insertParagraphBefore(const Reference<css::text::XTextDocument>& doc,
                           const Reference<css::text::XTextContent>& table)
{
    const Any args[] = {Any(doc), Any(table)};
    // The count is not used; setCount is called because it throws when the script reports a
    // failure.
    setCount(elements(invoke(scripts().paragraphBefore, Sequence<Any>(args, 2))),
             QStringLiteral("办公软件在表格前插入段落失败："));
}

} // namespace quor::office::uno

namespace quor::office::uno {

// Sends all parts in one script call, then reads the written bytes from the returned streams on a
// few threads.
std::vector<CopiedOut> copyOut(const Reference<css::text::XTextDocument>& source, const std::vector<CopyPart>& parts)
{
    Sequence<Any> seq(sal_Int32(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        const CopyPart& p = parts[i];
        // These five values are read by position in CopyOut, so their order is fixed.
        const Any part[] = {Any(p.target), Any(p.from), Any(p.to), Any(sal_Int32(p.toLength)), Any(p.text)};
        seq.getArray()[i] <<= Sequence<Any>(part, 5);
    }
    const Any args[] = {Any(source), Any(seq)};
    const Sequence<Any> r = elements(invoke(scripts().copyOut, Sequence<Any>(args, 2)));
    // The answer is a flat list with a stream and a text for each part: three parts give six
    // elements, and the second part has elements 2 and 3.
    if (size_t(r.getLength()) != 2 * parts.size()) {
        OUString failure;
        if (r.getLength() == 1)
            r[0] >>= failure;
        throw Error(QStringLiteral("办公软件复制段落失败：") + toQString(failure));
    }
    const size_t n = parts.size();
    std::vector<CopiedOut> out(n);
    std::vector<Reference<css::io::XSequenceOutputStream>> streams(n);
    for (size_t i = 0; i < n; ++i) {
        // Every stream is queried before a thread starts, so an element of the wrong kind throws
        // while there is nothing to join.
        streams[i].set(r[sal_Int32(2 * i)], css::uno::UNO_QUERY_THROW);
        OUString text;
        // When the element is not a string, text stays empty.
        r[sal_Int32(2 * i + 1)] >>= text;
        out[i].text = toQString(text);
    }
    // Each stream's bytes take a round trip of their own: a few are under way at once.
    const size_t lanes = std::min<size_t>(kByteLanes, n);
    // One slot for each lane, so that the threads can store an error without a lock.
    std::vector<std::exception_ptr> failed(lanes);
    const auto fetch = [&](size_t lane) {
        try {
            // With 10 parts and 4 lanes, lane 1 reads parts 1, 5 and 9. Each index belongs to one
            // lane, so no two threads write the same out[i].
            for (size_t i = lane; i < n; i += lanes) {
                const Sequence<sal_Int8> b = streams[i]->getWrittenBytes();
                out[i].word97 = QByteArray(reinterpret_cast<const char*>(b.getConstArray()), b.getLength());
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program. The lane stops at
            // its first failure while the others go on.
            failed[lane] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because lane 0 runs on the calling thread; a single part therefore needs no
    // thread.
    for (size_t lane = 1; lane < lanes; ++lane)
        threads.emplace_back(fetch, lane);
    fetch(0);
    for (std::thread& t : threads)
        t.join();
    // Only after all threads are joined, since they use locals of this function and destroying a
    // running std::thread ends the program. The lowest failed lane's error is the one thrown.
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
    return out;
}

} // namespace quor::office::uno

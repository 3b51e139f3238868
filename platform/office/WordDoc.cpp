#include "platform/office/WordDoc.h"
#include "platform/office/DocPane_p.h"
#include "platform/office/DocState_p.h"
#include "platform/office/FrameBars_p.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeDocs_p.h"
#include "platform/office/TextSelection_p.h"
#include "platform/office/WordDoc_p.h"
#include "platform/office/WordLayout_p.h"
#include "platform/office/X11Stack.h"
#include "platform/os/FileBytes.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/SystemDependentXWindow.hpp>
#include <com/sun/star/awt/XSystemDependentWindowPeer.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/SystemDependent.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

namespace quor::office {

namespace css = ::com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using ::rtl::OUString;
using uno::WordLayout;
using uno::WordParagraph;

namespace {

Sequence<css::beans::PropertyValue> loadProps(bool hidden, bool readOnly)
{
    // No macros, no link updates, no dialogs: a document that needs an answer fails instead of waiting.
    Sequence<css::beans::PropertyValue> a = uno::loadArguments(hidden);
    a.realloc(a.getLength() + 1);
    a.getArray()[a.getLength() - 1] = uno::arg("ReadOnly", Any(readOnly));
    return a;
}

QString shortName(const QString& path) { return QFileInfo(path).fileName(); }

// Word's colour number is blue-green-red; the office's is red-green-blue.
sal_Int32 rgbOfWordColor(int bgr)
{
    const int r = bgr & 0xff, g = (bgr >> 8) & 0xff, b = (bgr >> 16) & 0xff;
    return sal_Int32((r << 16) | (g << 8) | b);
}

css::style::ParagraphAdjust adjustOf(Align a)
{
    switch (a) {
    case Align::Center: return css::style::ParagraphAdjust_CENTER;
    case Align::Right: return css::style::ParagraphAdjust_RIGHT;
    case Align::Justify: return css::style::ParagraphAdjust_BLOCK;
    case Align::Left: break;
    }
    return css::style::ParagraphAdjust_LEFT;
}

// Character properties in the Western, Asian and complex scripts alike: Chinese text uses the Asian ones.
// Names sorted, as XMultiPropertySet wants them.
void setCharProperty(const Reference<css::text::XTextCursor>& c, const char* name, const Any& v)
{
    const OUString base = OUString::createFromAscii(name);
    Reference<css::beans::XMultiPropertySet> mp(c, UNO_QUERY_THROW);
    const OUString names[] = {base, base + "Asian", base + "Complex"};
    const Any values[] = {v, v, v};
    mp->setPropertyValues(Sequence<OUString>(names, 3), Sequence<Any>(values, 3));
}

QString escapeRegex(const QString& s)
{
    QString out;
    for (QChar ch : s) {
        if (ch == QChar(0x0b))
            out += QStringLiteral("\\n"); // a manual line break
        else if (ch.isLetterOrNumber())
            out += ch;
        else if (ch.unicode() < 0x80)
            out += QLatin1Char('\\') + ch;
        else
            out += ch;
    }
    return out;
}

QString escapeReplacement(const QString& s)
{
    QString out;
    for (QChar ch : s) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('&') || ch == QLatin1Char('$'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

} // namespace

struct WordDoc::Impl {
    Reference<css::text::XTextDocument> model;
    quint64 generation = 0;

    Reference<css::text::XTextDocument> doc() const
    {
        if (!model.is())
            throw Error(QStringLiteral("文档已关闭"));
        if (generation != OfficeApp::instance().generation())
            throw OfficeGone(QStringLiteral("文档所在的办公软件已退出，文档已不存在"));
        return model;
    }

    Reference<css::frame::XController> controller() const
    {
        Reference<css::frame::XController> c = doc()->getCurrentController();
        if (!c.is())
            throw Error(QStringLiteral("文档没有视图"));
        return c;
    }

    Reference<css::text::XText> body() const { return doc()->getText(); }

    // The document's state as changeCount() met it: its edit count stays after the document is gone.
    std::shared_ptr<uno::DocState> counted;

    // Only our own calls change a document that was never on screen: its paragraphs are read once and
    // kept until one of them changes it. A document on screen is read again after each change the
    // office reports (its change count).
    bool cacheable = false;
    std::optional<WordLayout> cached;

    WordLayout& layout()
    {
        const Reference<css::text::XTextDocument> m = doc();
        if (!cacheable)
            return uno::currentLayout(m);
        if (!cached)
            cached.emplace(m);
        return *cached;
    }

    // A handle on a document a pane shows (the pane's own, or one handed to DocPane::setDocument): the
    // program changes it only to show something (a question, an empty page), which is no edit of the
    // user's. Ctrl+Z in the pane stops at what the program showed.
    bool inPane = false;
    // Its undo manager, once asked for.
    mutable Reference<css::document::XUndoManager> undoManager;

    // Declared before the first step of a change of the program's: whatever happens, the pane's undo
    // history starts after it.
    struct Shown {
        const Impl& d;
        bool locked = false;
        explicit Shown(const Impl& impl) : d(impl), locked(impl.inPane)
        {
            if (locked)
                uno::beginShownChange(d.model, d.undoManager);
        }
        ~Shown()
        {
            if (locked)
                uno::endShownChange(d.undoManager);
        }
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
    };

    // Declared before the first step of a change: whatever happens, the kept paragraphs are dropped.
    struct Change {
        Impl& d;
        Shown shown{d};
        ~Change()
        {
            d.cached.reset();
            uno::dropLayout(d.model);
        }
    };
};

WordDoc::WordDoc() : d(std::make_shared<Impl>()) {}

WordDoc::WordDoc(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}

WordDoc WordDocAccess::wrap(const Reference<css::text::XTextDocument>& model, quint64 generation, bool inPane)
{
    auto d = std::make_shared<WordDoc::Impl>();
    d->model = model;
    d->generation = generation;
    d->inPane = inPane;
    return WordDoc(std::move(d));
}

Reference<css::text::XTextDocument> WordDocAccess::showModel(const WordDoc& doc)
{
    if (!doc.d)
        throw Error(QStringLiteral("文档已关闭"));
    Reference<css::text::XTextDocument> m = doc.d->doc();
    doc.d->cacheable = false;
    doc.d->cached.reset();
    doc.d->inPane = true;
    return m;
}

namespace {

std::shared_ptr<WordDoc::Impl> load(const OUString& url, bool hidden, bool readOnly, const QString& what)
{
    return uno::guarded(what, [&] {
        auto d = std::make_shared<WordDoc::Impl>();
        d->model = uno::loadAs<css::text::XTextDocument>(url, loadProps(hidden, readOnly),
                                                         QStringLiteral("不是文字文档"));
        d->generation = OfficeApp::instance().generation();
        d->cacheable = hidden;
        return d;
    });
}

// A new document's text is Chinese, its Latin letters too: what the program or the teacher puts into one keeps
// the questions' language, not the English the office gives a new document's Latin text ("英语 (美国)" in its
// status bar). A default's change marks the document modified: a new document is not.
std::shared_ptr<WordDoc::Impl> create(bool hidden)
{
    const QString what = QStringLiteral("新建文档失败");
    std::shared_ptr<WordDoc::Impl> d = load("private:factory/swriter", hidden, false, what);
    uno::guarded(what, [&] {
        const css::lang::Locale chinese("zh", "CN", OUString());
        const Reference<css::lang::XMultiServiceFactory> factory(d->model, UNO_QUERY_THROW);
        const Reference<css::beans::XPropertySet> defaults(factory->createInstance("com.sun.star.text.Defaults"),
                                                           UNO_QUERY_THROW);
        for (const char* locale : {"CharLocale", "CharLocaleAsian"})
            defaults->setPropertyValue(OUString::createFromAscii(locale), Any(chinese));
        Reference<css::util::XModifiable>(d->model, UNO_QUERY_THROW)->setModified(false);
    });
    return d;
}

} // namespace

WordDoc WordDoc::createHidden()
{
    return WordDoc(create(true));
}

WordDoc WordDoc::createVisible()
{
    return WordDoc(create(false));
}

WordDoc WordDoc::open(const QString& path, bool hidden, bool readOnly)
{
    const QString what = QStringLiteral("打开文件“%1”失败").arg(path);
    if (!QFileInfo(path).isFile())
        throw Error(what + QStringLiteral("：文件不存在"));
    return WordDoc(load(uno::fileUrl(path), hidden, readOnly, what));
}

bool WordDoc::isNull() const { return !d || !d->model.is(); }

bool WordDoc::answers() const
{
    if (isNull() || d->generation != OfficeApp::instance().generation())
        return false;
    try {
        Reference<css::frame::XModel> m(d->model, UNO_QUERY_THROW);
        m->getURL();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {
// A window manager gives the keyboard to a window as it maps it, unless the window's user time is 0.
void noFocusOnMap(const Reference<css::awt::XWindow>& window)
{
    Reference<css::awt::XSystemDependentWindowPeer> peer(window, UNO_QUERY);
    css::awt::SystemDependentXWindow handle;
    xcb_connection_t* c = x11::connection();
    if (!c || !peer.is()
        || !(peer->getWindowHandle(Sequence<sal_Int8>(16), css::lang::SystemDependent::SYSTEM_XWINDOW) >>= handle))
        return;
    const QByteArray name("_NET_WM_USER_TIME");
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return;
    const uint32_t zero = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(handle.WindowHandle), atom->atom, XCB_ATOM_CARDINAL, 32,
                        1, &zero);
    free(atom);
    xcb_flush(c);
}
} // namespace

void WordDoc::show(bool front)
{
    uno::guarded(QStringLiteral("显示文档失败"), [&] {
        // On screen the user edits it too: its paragraphs are read anew from now on.
        d->cacheable = false;
        d->cached.reset();
        Reference<css::frame::XFrame> frame = d->controller()->getFrame();
        Reference<css::awt::XWindow> w = frame->getContainerWindow();
        // The office itself takes the keyboard only in toFront.
        if (!front)
            noFocusOnMap(w);
        w->setVisible(true);
        Reference<css::awt::XTopWindow> top(w, UNO_QUERY);
        if (front && top.is())
            top->toFront();
    });
}

void WordDoc::maximize()
{
    if (DocPane::Impl::showing(d->model))
        return;
    uno::guarded(QStringLiteral("最大化文档窗口失败"), [&] {
        Reference<css::awt::XTopWindow2> top(d->controller()->getFrame()->getContainerWindow(), UNO_QUERY);
        if (top.is())
            top->setIsMaximized(true);
    });
}

bool WordDoc::isVisible() const
{
    if (!answers())
        return false;
    try {
        Reference<css::awt::XWindow2> w(d->controller()->getFrame()->getContainerWindow(), UNO_QUERY_THROW);
        return w->isVisible();
    } catch (...) {
        return false;
    }
}

void WordDoc::setBars(bool on)
{
    // A pane keeps its bars across loads: it is told, not bypassed.
    if (DocPane* pane = DocPane::Impl::showing(d->model)) {
        pane->setBars(on);
        return;
    }
    Reference<css::frame::XFrame> frame;
    try {
        frame = d->controller()->getFrame();
    } catch (...) {
        return; // no window (closed, or its office gone): nothing to switch
    }
    uno::switchBars(frame, on);
}

QStringList WordDoc::visibleBars() const
{
    return uno::guarded(QStringLiteral("读取工具栏失败"), [&] { return uno::visibleBars(d->controller()->getFrame()); });
}

void WordDoc::setTitle(const QString& title)
{
    uno::guarded(QStringLiteral("设置文档标题失败"), [&] {
        const OUString t = uno::toOUString(title);
        Reference<css::document::XDocumentPropertiesSupplier>(d->doc(), UNO_QUERY_THROW)
            ->getDocumentProperties()
            ->setTitle(t);
        // The model's own title names every window of it, in place of "Untitled 1".
        Reference<css::frame::XTitle>(d->doc(), UNO_QUERY_THROW)->setTitle(t);
        // A window of its own is captioned with the name alone (not "… - LibreOffice Writer"): a frame's own
        // title stays through saves, which rename only the model.
        if (DocPane::Impl::showing(d->model))
            return;
        if (const Reference<css::frame::XController> c = d->doc()->getCurrentController(); c.is()) {
            if (const Reference<css::frame::XTitle> frame(c->getFrame(), UNO_QUERY); frame.is())
                frame->setTitle(t);
        }
    });
}

void WordDoc::toFront()
{
    if (DocPane::Impl::showing(d->model))
        return;
    uno::guarded(QStringLiteral("显示文档窗口失败"), [&] {
        Reference<css::frame::XFrame> frame = d->controller()->getFrame();
        Reference<css::awt::XWindow2> w(frame->getContainerWindow(), UNO_QUERY_THROW);
        if (!w->isVisible())
            return;
        uno::bringToFront(frame->getContainerWindow());
        frame->activate();
        w->setFocus();
    });
}

void WordDoc::selectParagraph(int paragraph)
{
    uno::guarded(QStringLiteral("选定第%1段失败").arg(paragraph), [&] {
        WordLayout& layout = d->layout();
        const WordParagraph& p = layout.resolved(paragraph);
        if (!p.range.is())
            throw Error(QStringLiteral("段落不能选定"));
        Reference<css::text::XTextCursor> c = WordLayout::cursorIn(p, 0, int(p.text.size()));
        Reference<css::text::XTextViewCursor> vc =
            Reference<css::text::XTextViewCursorSupplier>(d->controller(), UNO_QUERY_THROW)->getViewCursor();
        vc->gotoRange(c->getStart(), false);
        vc->gotoRange(c->getEnd(), true);
    });
}

QString WordDoc::selectionText() const
{
    return uno::guarded(QStringLiteral("读取选定内容失败"), [&] { return uno::selectionText(d->controller()); });
}

QString WordDoc::windowTitle() const
{
    return uno::guarded(QStringLiteral("读取窗口标题失败"), [&] {
        return uno::toQString(Reference<css::frame::XTitle>(d->controller()->getFrame(), UNO_QUERY_THROW)->getTitle());
    });
}

QString WordDoc::language() const
{
    return uno::guarded(QStringLiteral("读取文字语言失败"), [&] {
        const Reference<css::text::XTextCursor> c = d->body()->createTextCursor();
        c->gotoStart(false);
        css::lang::Locale l;
        Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->getPropertyValue("CharLocale") >>= l;
        return uno::toQString(l.Language) + QLatin1Char('-') + uno::toQString(l.Country);
    });
}

void WordDoc::close()
{
    if (isNull())
        return;
    Reference<css::text::XTextDocument> m = d->model;
    d->model.clear();
    d->cached.reset();
    if (d->generation != OfficeApp::instance().generation())
        return;
    uno::closeDiscarding(Reference<css::lang::XComponent>(m, UNO_QUERY));
}

QString WordDoc::text() const
{
    return uno::guarded(QStringLiteral("读取文档文本失败"), [&] { return d->layout().text(); });
}

int WordDoc::paragraphCount() const
{
    return uno::guarded(QStringLiteral("统计段落失败"), [&] { return d->layout().count(); });
}

QString WordDoc::paragraphText(int paragraph) const
{
    return uno::guarded(QStringLiteral("读取第%1段失败").arg(paragraph),
                        [&] { return d->layout().at(paragraph).withMark(); });
}

DocRange WordDoc::paragraphRange(int paragraph) const
{
    return uno::guarded(QStringLiteral("读取第%1段失败").arg(paragraph), [&] {
        const WordParagraph& p = d->layout().at(paragraph);
        return DocRange{p.offset, p.offset + p.length()};
    });
}

DocRange WordDoc::contentRange() const
{
    return uno::guarded(QStringLiteral("读取文档范围失败"),
                        [&] { return DocRange{0, d->layout().totalLength()}; });
}

void WordDoc::setText(const QString& text)
{
    uno::guarded(QStringLiteral("设置文档文本失败"), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        body->setString(OUString());
        Reference<css::text::XTextCursor> c = body->createTextCursor();
        uno::insertWithBreaks(c, text);
    });
}

void WordDoc::setText(const QString& text, int bgr, double points)
{
    uno::guarded(QStringLiteral("设置文档文本失败"), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        body->setString(OUString());
        Reference<css::text::XTextCursor> c = body->createTextCursor();
        uno::insertWithBreaks(c, text);
        c->gotoStart(true);
        Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->setPropertyValue("CharColor", Any(rgbOfWordColor(bgr)));
        setCharProperty(c, "CharHeight", Any(float(points)));
    });
}

void WordDoc::setParagraphText(int paragraph, const QString& text)
{
    uno::guarded(QStringLiteral("设置第%1段的文本失败").arg(paragraph), [&] {
        Impl::Change change{*d};
        WordLayout& layout = d->layout();
        const WordParagraph& p = layout.resolved(paragraph);
        QString t = text;
        // A text ending in a mark keeps the paragraph's own mark; without one the mark goes, as in Word.
        bool keepMark = false;
        for (const char* m : {"\r\n", "\r", "\n"}) {
            if (t.endsWith(QLatin1String(m))) {
                t.chop(qstrlen(m));
                keepMark = true;
                break;
            }
        }
        Reference<css::text::XTextCursor> c = WordLayout::cursorIn(p, 0, int(p.text.size()));
        if (!keepMark && !p.lastInText && paragraph < layout.count() &&
            !layout.at(paragraph + 1).afterTable)
            c->goRight(1, true);
        c->setString(OUString());
        uno::insertWithBreaks(c, t);
    });
}

int WordDoc::replaceParagraphTexts(const QList<std::pair<int, QString>>& texts, const QString& onlyIf)
{
    if (texts.isEmpty())
        return 0;
    return uno::guarded(QStringLiteral("设置段落文本失败"), [&] {
        Impl::Change change{*d};
        // Numbers checked against the document as read; the texts go in inside the office, in one call
        // that finds the paragraphs and replaces each one's text (its mark kept).
        QList<std::pair<int, QString>> sorted = texts;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const WordLayout& layout = d->layout();
        std::vector<int> wanted;
        QStringList values;
        for (const auto& [paragraph, text] : sorted) {
            const WordParagraph& p = layout.at(paragraph);
            if (p.rowEnd || (!wanted.empty() && wanted.back() == paragraph))
                continue; // a row's end holds no text; a paragraph named twice takes the first text
            wanted.push_back(paragraph);
            values << text;
        }
        return uno::setParagraphTexts(d->doc(), wanted, values, onlyIf);
    });
}

int WordDoc::replaceTaggedParagraphTexts(const QString& tag, const QList<std::pair<int, QString>>& texts)
{
    if (texts.isEmpty() || tag.isEmpty())
        return 0;
    return uno::guarded(QStringLiteral("设置段落文本失败"), [&] {
        Impl::Change change{*d};
        QList<std::pair<int, QString>> sorted = texts;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> wanted;
        QStringList values;
        for (const auto& [k, text] : sorted) {
            if (k < 1 || (!wanted.empty() && wanted.back() == k))
                continue;
            wanted.push_back(k);
            values << text;
        }
        return uno::setTaggedParagraphTexts(d->doc(), tag, wanted, values);
    });
}

void WordDoc::addParagraph()
{
    uno::guarded(QStringLiteral("添加段落失败"), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        body->insertControlCharacter(body->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    });
}

void WordDoc::insertParagraphAfter(int paragraph)
{
    uno::guarded(QStringLiteral("在第%1段后插入段落失败").arg(paragraph), [&] {
        Impl::Change change{*d};
        WordLayout& layout = d->layout();
        const WordParagraph& p = layout.resolved(paragraph);
        Reference<css::text::XTextCursor> c = WordLayout::cursorIn(p, int(p.text.size()), int(p.text.size()));
        c->getText()->insertControlCharacter(c.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    });
}

void WordDoc::insertBefore(const DocRange& range, const QString& text)
{
    uno::guarded(QStringLiteral("插入文本失败"),
                 [&] {
        Impl::Change change{*d};
        uno::insertWithBreaks(d->layout().cursorAt(range.start), text);
    });
}

void WordDoc::deleteRange(const DocRange& range)
{
    uno::guarded(QStringLiteral("删除文本失败"), [&] {
        if (range.end <= range.start)
            return;
        Impl::Change change{*d};
        Reference<css::text::XTextCursor> c = d->layout().cursorAt(range.start);
        c->gotoRange(d->layout().cursorAt(range.end)->getStart(), true);
        c->setString(OUString());
    });
}

void WordDoc::insertAfter(const DocRange& range, const QString& text)
{
    uno::guarded(QStringLiteral("插入文本失败"),
                 [&] {
        Impl::Change change{*d};
        uno::insertWithBreaks(d->layout().cursorAt(range.end), text);
    });
}

namespace {

// Every text cursor has the same properties: the names of its writable properties of one kind are read
// once per office.
struct PropertyNames {
    bool (*wanted)(const OUString& name);
    Sequence<OUString> names;
    quint64 namesOf = 0;

    const Sequence<OUString>& of(const Reference<css::text::XTextCursor>& c)
    {
        if (namesOf != OfficeApp::instance().generation()) {
            std::vector<OUString> found;
            const Reference<css::beans::XPropertySet> props(c, UNO_QUERY_THROW);
            for (const css::beans::Property& p : props->getPropertySetInfo()->getProperties()) {
                if (wanted(p.Name) && !(p.Attributes & css::beans::PropertyAttribute::READONLY))
                    found.push_back(p.Name);
            }
            names = Sequence<OUString>(found.data(), sal_Int32(found.size()));
            namesOf = OfficeApp::instance().generation();
        }
        return names;
    }
};

const Sequence<OUString>& characterNames(const Reference<css::text::XTextCursor>& c)
{
    static PropertyNames chars{[](const OUString& n) { return n.startsWith("Char"); }, {}, 0};
    return chars.of(c);
}

// The paragraph properties a paragraph takes over from the one it was split from.
const Sequence<OUString>& paragraphNames(const Reference<css::text::XTextCursor>& c)
{
    static PropertyNames paras{[](const OUString& n) { return n.startsWith("Para") || n.startsWith("Numbering"); },
                               {}, 0};
    return paras.of(c);
}

// The character formatting at a collapsed cursor in an empty paragraph back to the document's defaults,
// in one call.
void resetCharacters(const Reference<css::text::XTextCursor>& c)
{
    Reference<css::beans::XMultiPropertyStates>(c, UNO_QUERY_THROW)->setPropertiesToDefault(characterNames(c));
}

// The filter for the bytes of a file, when they say so at once; empty leaves it to the office's
// detection, which costs about as much as the import of a one-page question.
QString filterOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(8);
    if (head.startsWith("{\\rtf"))
        return QStringLiteral("Rich Text Format");
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // A compound file holding a Word document names its "WordDocument" stream in UTF-16.
        static const QByteArray stream = QByteArray::fromRawData("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
        if (f.read(4 << 20).contains(stream))
            return QStringLiteral("MS Word 97");
    }
    return {};
}

// c sits in an empty paragraph. The Word 97 import splits that paragraph: the file's paragraphs come
// behind it, and it stays empty in front of them: it goes. The RTF import and most others put the file's
// first paragraph into it: it stays. Which import ran is known only for the filters chosen here; after
// any other, the paragraph goes only when it is still empty, so no text is ever lost.
void insertDocumentAt(const Reference<css::text::XTextCursor>& c, const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("文件不存在"));
    Reference<css::document::XDocumentInsertable> ins(c, UNO_QUERY_THROW);
    const OUString url = uno::fileUrl(path);
    const QString filter = filterOf(path);
    // The paragraph keeps the character formatting of what stood there before (text cleared or split): the
    // imports hand it to the file's first paragraph wherever the file says nothing else.
    resetCharacters(c);
    bool done = false;
    if (!filter.isEmpty()) {
        try {
            ins->insertDocumentFromURL(url, uno::args({uno::arg("FilterName", Any(uno::toOUString(filter)))}));
            done = true;
        } catch (const css::uno::RuntimeException&) {
            throw; // the office is gone or the document closed: detection would fail alike
        } catch (const css::uno::Exception&) {
            // An older Word format in the same kind of file: the office's detection finds its filter.
        }
    }
    if (!done)
        ins->insertDocumentFromURL(url, Sequence<css::beans::PropertyValue>());
    c->collapseToStart();
    if (done && filter == QLatin1String("Rich Text Format"))
        return;
    if (!done) {
        Reference<css::text::XParagraphCursor> p(c->getText()->createTextCursorByRange(c.get()), UNO_QUERY_THROW);
        p->gotoEndOfParagraph(true);
        if (!p->getString().isEmpty())
            return;
    }
    // The paragraph goes as a whole: joining it to the next one by deleting its mark would give the file's
    // first paragraph the empty one's character formatting.
    Reference<css::container::XEnumerationAccess> access(c->getText()->createTextCursorByRange(c->getStart()),
                                                         UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> e = access->createEnumeration();
    Reference<css::text::XTextRange> empty(e->nextElement(), UNO_QUERY_THROW);
    if (empty->getString().isEmpty())
        Reference<css::lang::XComponent>(empty, UNO_QUERY_THROW)->dispose();
}

} // namespace

void WordDoc::insertFile(const QString& path)
{
    uno::guarded(QStringLiteral("插入文件“%1”失败").arg(shortName(path)), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        body->setString(OUString());
        insertDocumentAt(body->createTextCursor(), path);
    });
}

void WordDoc::insertFile(const QString& path, int paragraph, Place place)
{
    uno::guarded(QStringLiteral("在第%2段插入文件“%1”失败").arg(shortName(path)).arg(paragraph), [&] {
        Impl::Change change{*d};
        WordLayout& layout = d->layout();
        const WordParagraph& p = layout.resolved(paragraph);
        const int len = int(p.text.size());
        Reference<css::text::XTextCursor> c;
        // The file goes into an empty paragraph of its own: its last paragraph takes that paragraph's mark.
        switch (place) {
        case Place::Before:
            c = WordLayout::cursorIn(p, 0, 0);
            c->getText()->insertControlCharacter(c.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            c->goLeft(1, false);
            break;
        case Place::After:
            c = WordLayout::cursorIn(p, len, len);
            c->getText()->insertControlCharacter(c.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            break;
        case Place::Replace:
            c = WordLayout::cursorIn(p, 0, len);
            c->setString(OUString());
            c->collapseToStart();
            break;
        }
        insertDocumentAt(c, path);
    });
}

void WordDoc::appendFile(const QString& path)
{
    uno::guarded(QStringLiteral("在文末插入文件“%1”失败").arg(shortName(path)), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        Reference<css::text::XTextCursor> c = body->createTextCursorByRange(body->getEnd());
        body->insertControlCharacter(c.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        insertDocumentAt(c, path);
    });
}

void WordDoc::appendFile(const QString& path, const QString& lead, int bgr)
{
    uno::guarded(QStringLiteral("在文末插入文件“%1”失败").arg(shortName(path)), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        Reference<css::text::XTextCursor> c = body->createTextCursorByRange(body->getEnd());
        body->insertControlCharacter(c.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        insertDocumentAt(c, path);
        // c stands at the start of the file's first paragraph: the empty paragraph in front of it is gone.
        Reference<css::text::XParagraphCursor> first(body->createTextCursorByRange(c->getStart()), UNO_QUERY_THROW);
        if (bgr >= 0) {
            // Coloured first: the lead then takes the colour of the text it goes in front of.
            first->gotoEndOfParagraph(true);
            Reference<css::beans::XPropertySet>(first, UNO_QUERY_THROW)
                ->setPropertyValue("CharColor", Any(rgbOfWordColor(bgr)));
            first->collapseToStart();
        }
        if (!lead.isEmpty())
            body->insertString(first.get(), uno::toOUString(lead), false);
    });
}

void WordDoc::appendParagraph(const QString& text, bool bold, int bgr)
{
    uno::guarded(QStringLiteral("添加段落失败"), [&] {
        Impl::Change change{*d};
        Reference<css::text::XText> body = d->body();
        Reference<css::text::XTextCursor> c = body->createTextCursorByRange(body->getEnd());
        body->insertControlCharacter(c.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        // The new paragraph would carry on the formatting of the one it was split from (a question's
        // alignment, list or font): it starts from the document's defaults.
        resetCharacters(c);
        Reference<css::beans::XMultiPropertyStates>(c, UNO_QUERY_THROW)->setPropertiesToDefault(paragraphNames(c));
        uno::insertWithBreaks(c, text);
        // Set bold and colour over the new paragraphs, from the cursor's place after them back to the first.
        Reference<css::text::XParagraphCursor> start(c, UNO_QUERY_THROW);
        start->gotoStartOfParagraph(true);
        const qsizetype marks = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).count(QLatin1Char('\r')) +
                                text.count(QLatin1Char('\n')) - text.count(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < marks; ++i)
            start->gotoPreviousParagraph(true);
        const Any weight(bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL);
        setCharProperty(Reference<css::text::XTextCursor>(start, UNO_QUERY_THROW), "CharWeight", weight);
        Reference<css::beans::XPropertySet>(start, UNO_QUERY_THROW)
            ->setPropertyValue("CharColor", Any(bgr >= 0 ? rgbOfWordColor(bgr) : sal_Int32(-1)));
    });
}

namespace {

// Runs f on one cursor per run of text that range covers: paragraphs of one story with no table between
// them share a cursor, so a long range costs a few calls, not several per paragraph. Row ends are skipped.
template <class F>
void forEachRun(WordLayout& layout, const DocRange& range, F&& f)
{
    if (range.end < range.start)
        throw Error(QStringLiteral("范围的终点在起点之前"));
    const std::vector<WordParagraph>& paras = layout.paragraphs();
    std::vector<std::pair<int, int>> runs; // first and last paragraph index
    for (int i = layout.indexAt(range.start), first = i; i < layout.count(); ++i) {
        const WordParagraph& p = paras[size_t(i)];
        if (i > first && p.offset >= range.end)
            break;
        if (p.rowEnd)
            continue;
        if (!runs.empty() && paras[size_t(i - 1)].runsOnTo(p))
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    std::vector<int> ends;
    for (const auto& [a, b] : runs)
        ends.insert(ends.end(), {a, b});
    layout.resolve(ends);
    for (const auto& [a, b] : runs) {
        const WordParagraph& pa = paras[size_t(a)];
        const WordParagraph& pb = paras[size_t(b)];
        const int s = std::clamp(range.start - pa.offset, 0, int(pa.text.size()));
        const int e = std::clamp(range.end - pb.offset, 0, int(pb.text.size()));
        Reference<css::text::XTextCursor> c = WordLayout::cursorIn(pa, s, a == b ? e : s);
        if (a != b)
            c->gotoRange(WordLayout::cursorIn(pb, e, e)->getStart(), true);
        f(c);
    }
}

// What a formatting call covers: a range, or else a whole paragraph read from the same walk.
struct Target {
    std::optional<DocRange> range;
    int paragraph = 0;
};

template <class F>
void formatRuns(WordDoc::Impl& d, const QString& what, const Target& t, F&& f)
{
    uno::guarded(what, [&] {
        const WordDoc::Impl::Shown shown{d};
        WordLayout& layout = d.layout(); // formatting leaves text and paragraphs as they are
        DocRange r;
        if (t.range) {
            r = *t.range;
        } else {
            const WordParagraph& p = layout.at(t.paragraph);
            r = DocRange{p.offset, p.offset + p.length()};
        }
        forEachRun(layout, r, f);
    });
}

void applyBold(WordDoc::Impl& d, const Target& t, bool bold)
{
    const Any v(bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL);
    formatRuns(d, QStringLiteral("设置粗体失败"), t, [&](const auto& c) { setCharProperty(c, "CharWeight", v); });
}

void applyColor(WordDoc::Impl& d, const Target& t, int bgr)
{
    const Any v(rgbOfWordColor(bgr));
    formatRuns(d, QStringLiteral("设置颜色失败"), t, [&](const auto& c) {
        Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->setPropertyValue("CharColor", v);
    });
}

void applyFontSize(WordDoc::Impl& d, const Target& t, double points)
{
    const Any v = Any(float(points));
    formatRuns(d, QStringLiteral("设置字号失败"), t, [&](const auto& c) { setCharProperty(c, "CharHeight", v); });
}

void applyAlignment(WordDoc::Impl& d, const Target& t, Align align)
{
    const Any v(sal_Int16(adjustOf(align)));
    // A cursor sets the paragraph properties of every paragraph it touches.
    formatRuns(d, QStringLiteral("设置对齐方式失败"), t, [&](const auto& c) {
        Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->setPropertyValue("ParaAdjust", v);
    });
}

} // namespace

void WordDoc::setBold(const DocRange& range, bool bold) { applyBold(*d, {range}, bold); }
void WordDoc::setBold(int paragraph, bool bold) { applyBold(*d, {{}, paragraph}, bold); }
void WordDoc::setColor(const DocRange& range, int bgr) { applyColor(*d, {range}, bgr); }
void WordDoc::setColor(int paragraph, int bgr) { applyColor(*d, {{}, paragraph}, bgr); }
void WordDoc::setFontSize(const DocRange& range, double points) { applyFontSize(*d, {range}, points); }
void WordDoc::setFontSize(int paragraph, double points) { applyFontSize(*d, {{}, paragraph}, points); }
void WordDoc::setAlignment(const DocRange& range, Align align) { applyAlignment(*d, {range}, align); }
void WordDoc::setAlignment(int paragraph, Align align) { applyAlignment(*d, {{}, paragraph}, align); }

int WordDoc::replaceAll(const QString& find, const QString& replacement)
{
    return uno::guarded(QStringLiteral("替换“%1”失败").arg(find), [&]() -> int {
        Impl::Change change{*d};
        if (find.isEmpty())
            return 0;
        const QString mark = QStringLiteral("^p");
        QString f = find, r = replacement;
        f.replace(mark, QStringLiteral("\r"));
        r.replace(mark, QStringLiteral("\r"));
        if (!f.contains(QLatin1Char('\r'))) {
            // Within paragraphs the office's own replace does it in one call.
            Reference<css::util::XReplaceable> rep(d->doc(), UNO_QUERY_THROW);
            Reference<css::util::XReplaceDescriptor> desc = rep->createReplaceDescriptor();
            const bool regex = r.contains(QLatin1Char('\r')) || f.contains(QChar(0x0b)) || r.contains(QChar(0x0b));
            if (regex) {
                desc->setSearchString(uno::toOUString(escapeRegex(f)));
                QString rr = escapeReplacement(r);
                rr.replace(QLatin1Char('\r'), QStringLiteral("\\n")).replace(QChar(0x0b), QStringLiteral("\\n"));
                desc->setReplaceString(uno::toOUString(rr));
            } else {
                desc->setSearchString(uno::toOUString(f));
                desc->setReplaceString(uno::toOUString(r));
            }
            desc->setPropertyValue("SearchRegularExpression", Any(regex));
            desc->setPropertyValue("SearchCaseSensitive", Any(true));
            return rep->replaceAll(desc.get());
        }
        return uno::replaceAcrossParagraphs(d->layout(), f, r);
    });
}

namespace {

// The office's copy of paragraphs from..to of a document, taken through its view's selection (the
// selection is put back); no system clipboard.
Reference<css::datatransfer::XTransferable> copyOf(WordDoc::Impl& d, int from, int to)
{
    if (to < from)
        throw Error(QStringLiteral("末段在首段之前"));
    WordLayout& src = d.layout();
    src.resolve({from - 1, to - 1});
    const WordParagraph& a = src.resolved(from);
    Reference<css::text::XTextCursor> sel = WordLayout::cursorIn(a, 0, 0);
    if (src.at(to).rowEnd && to < src.count()) {
        // A range ending with a table's last row takes the whole table: up to the next paragraph.
        sel->gotoRange(WordLayout::cursorIn(src.resolved(to + 1), 0, 0)->getStart(), true);
    } else {
        const WordParagraph& b = src.resolved(to);
        sel->gotoRange(WordLayout::cursorIn(b, int(b.text.size()), int(b.text.size()))->getStart(), true);
    }

    Reference<css::view::XSelectionSupplier> srcSel(d.controller(), UNO_QUERY_THROW);
    const Any previous = srcSel->getSelection();
    srcSel->select(Any(sel));
    Reference<css::datatransfer::XTransferableSupplier> srcTs(srcSel, UNO_QUERY_THROW);
    Reference<css::datatransfer::XTransferable> data = srcTs->getTransferable();
    try {
        srcSel->select(previous);
    } catch (const css::uno::Exception&) {
        // The old selection is gone with the copy's reading; the copy itself is done.
    }
    return data;
}

// Pastes data at a collapsed cursor standing in an empty paragraph of its own: the last pasted paragraph
// takes its mark.
void pasteAt(WordDoc::Impl& d, const Reference<css::text::XTextCursor>& at,
             const Reference<css::datatransfer::XTransferable>& data)
{
    Reference<css::view::XSelectionSupplier> sel(d.controller(), UNO_QUERY_THROW);
    sel->select(Any(at));
    Reference<css::datatransfer::XTransferableSupplier>(sel, UNO_QUERY_THROW)->insertTransferable(data);
}

bool inTable(const Reference<css::text::XTextCursor>& c)
{
    Reference<css::beans::XPropertySet> props(c, UNO_QUERY);
    return props.is() && props->getPropertyValue("TextTable").hasValue();
}

} // namespace

void WordDoc::copyParagraphs(int from, int to, WordDoc& target, int before) const
{
    uno::guarded(QStringLiteral("复制第%1段至第%2段失败").arg(from).arg(to), [&] {
        if (target.isNull())
            throw Error(QStringLiteral("没有目标文档"));
        const Reference<css::datatransfer::XTransferable> data = copyOf(*d, from, to);
        // Paste into an empty paragraph of its own in front of `before`: the last copied paragraph takes its mark.
        WordDoc::Impl::Change change{*target.d};
        WordLayout& dstLayout = target.d->layout();
        const WordParagraph& t = dstLayout.resolved(before);
        Reference<css::text::XTextCursor> at = WordLayout::cursorIn(t, 0, 0);
        at->getText()->insertControlCharacter(at.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        at->goLeft(1, false);
        pasteAt(*target.d, at, data);
    });
}

QList<WordDoc::Copied> WordDoc::copyOutWord97(const QList<CopyOut>& parts) const
{
    return uno::guarded(QStringLiteral("复制段落失败"), [&] {
        WordLayout& src = d->layout();
        std::vector<int> ends;
        for (const CopyOut& p : parts) {
            if (!p.target || p.target->isNull())
                throw Error(QStringLiteral("没有目标文档"));
            if (p.to < p.from)
                throw Error(QStringLiteral("末段在首段之前"));
            ends.insert(ends.end(), {p.from - 1, p.to - 1});
            if (src.at(p.to).rowEnd && p.to < src.count())
                ends.push_back(p.to);
        }
        src.resolve(ends);
        std::vector<uno::CopyPart> copies;
        for (const CopyOut& p : parts) {
            uno::CopyPart c;
            c.target = p.target->d->doc();
            c.text = p.text;
            c.from = src.resolved(p.from).range;
            if (!c.from.is())
                throw Error(QStringLiteral("表格行的结尾没有文本"));
            // As copyOf: a range ending with a table's last row takes the whole table.
            if (src.at(p.to).rowEnd && p.to < src.count()) {
                c.to = src.resolved(p.to + 1).range;
            } else {
                const WordParagraph& b = src.resolved(p.to);
                c.to = b.range;
                c.toLength = int(b.text.size());
            }
            if (!c.to.is())
                throw Error(QStringLiteral("表格行的结尾没有文本"));
            copies.push_back(c);
        }
        // Whatever happens, the targets' kept paragraphs are dropped.
        struct Changes {
            const QList<CopyOut>& parts;
            ~Changes()
            {
                for (const CopyOut& p : parts) {
                    p.target->d->cached.reset();
                    uno::dropLayout(p.target->d->model);
                }
            }
        } changes{parts};
        std::vector<uno::CopiedOut> got = uno::copyOut(d->doc(), copies);
        QList<Copied> out;
        for (uno::CopiedOut& g : got)
            out.append({std::move(g.word97), std::move(g.text)});
        return out;
    });
}

void WordDoc::copyParagraphsToEnd(int from, int to, WordDoc& target, int cut, const QString& lead) const
{
    uno::guarded(QStringLiteral("复制第%1段至第%2段失败").arg(from).arg(to), [&] {
        if (target.isNull())
            throw Error(QStringLiteral("没有目标文档"));
        const Reference<css::datatransfer::XTransferable> data = copyOf(*d, from, to);
        const WordParagraph& first = d->layout().at(from);
        const bool firstInBody = first.story == 0;
        cut = std::clamp(cut, 0, int(first.text.size()));

        WordDoc::Impl::Change change{*target.d};
        const Reference<css::text::XText> body = target.d->body();
        const Reference<css::text::XParagraphCursor> at(body->createTextCursorByRange(body->getEnd()), UNO_QUERY_THROW);
        at->gotoStartOfParagraph(false);
        // The paste fills a new paragraph in front of the last one and leaves the paragraph before it as
        // it is: a cursor at that one's end finds the first pasted paragraph afterwards. With none there,
        // or a table, or a copy that starts in a cell, the target's paragraphs are counted instead.
        const Reference<css::text::XParagraphCursor> anchor(body->createTextCursorByRange(at->getStart()),
                                                            UNO_QUERY_THROW);
        const bool anchored = firstInBody && anchor->goLeft(1, false) && !inTable(anchor.get());
        const int counted = anchored ? 0 : target.d->layout().count(); // the new paragraph's number
        body->insertControlCharacter(at.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        at->goLeft(1, false);
        pasteAt(*target.d, at.get(), data);
        Reference<css::text::XTextCursor> head;
        if (anchored) {
            if (!anchor->gotoNextParagraph(false))
                throw Error(QStringLiteral("粘贴后找不到复制的首段"));
            head = anchor.get();
        } else {
            target.d->cached.reset();
            uno::dropLayout(target.d->model);
            WordLayout& l = target.d->layout();
            head = WordLayout::cursorIn(l.resolved(counted), 0, 0);
        }
        if (cut > 0) {
            head->goRight(sal_Int16(cut), true);
            head->setString(OUString());
            head->collapseToStart();
        }
        if (!lead.isEmpty())
            uno::insertWithBreaks(head, lead);
    });
}

void WordDoc::fetchParagraphs(const QList<int>& paragraphs) const
{
    uno::guarded(QStringLiteral("读取段落失败"), [&] {
        std::vector<int> indices;
        for (int p : paragraphs)
            indices.push_back(p - 1);
        d->layout().resolve(indices);
    });
}

WordDoc::FrozenViews::FrozenViews(const WordDoc& doc) : m_d(doc.d)
{
    try {
        Reference<css::frame::XModel>(m_d->doc(), UNO_QUERY_THROW)->lockControllers();
        m_locked = true;
    } catch (...) {
        // No document: the calls made while it lives fail on their own.
    }
}

WordDoc::FrozenViews::~FrozenViews()
{
    if (!m_locked)
        return;
    try {
        Reference<css::frame::XModel>(m_d->doc(), UNO_QUERY_THROW)->unlockControllers();
    } catch (...) {
        // Closed or gone meanwhile: nothing is left to catch up.
    }
}

namespace {

// A store of a counted document: its edit count as the store wrote it stays readable after it is gone.
void keepStored(WordDoc::Impl& d, const std::shared_ptr<uno::DocState>& state)
{
    if (state)
        d.counted = state;
}

} // namespace

void WordDoc::saveAsWord97(const QString& path) { saveAs(path, QStringLiteral("MS Word 97")); }

void WordDoc::saveAs(const QString& path, const QString& filterName)
{
    uno::guarded(QStringLiteral("另存为“%1”失败").arg(path), [&] {
        keepStored(*d,
                   uno::storeDocument(Reference<css::frame::XStorable>(d->doc(), UNO_QUERY_THROW), path, filterName,
                                      true));
    });
}

void WordDoc::storeCopyWord97(const QString& path)
{
    uno::guarded(QStringLiteral("保存文件“%1”失败").arg(path), [&] {
        keepStored(*d,
                   uno::storeDocument(Reference<css::frame::XStorable>(d->doc(), UNO_QUERY_THROW), path,
                                      QStringLiteral("MS Word 97"), false));
    });
}

void WordDoc::stopUndo()
{
    uno::guarded(QStringLiteral("关闭撤消失败"), [&] {
        Reference<css::document::XUndoManagerSupplier>(d->doc(), UNO_QUERY_THROW)->getUndoManager()->lock();
    });
}

QList<WordDoc> WordDoc::unsavedOnScreen()
{
    OfficeApp& app = OfficeApp::instance();
    if (!app.answers())
        return {};
    return uno::guarded(QStringLiteral("读取打开的文档失败"), [&] {
        QList<WordDoc> out;
        const quint64 generation = app.generation();
        const Reference<css::container::XEnumeration> e = uno::desktop()->getComponents()->createEnumeration();
        while (e->hasMoreElements()) {
            const Reference<css::text::XTextDocument> m(e->nextElement(), UNO_QUERY);
            // A pane's document is its window's to ask about.
            if (!m.is() || DocPane::Impl::showing(m))
                continue;
            WordDoc doc = WordDocAccess::wrap(m, generation, false);
            if (doc.isVisible() && doc.isModified())
                out << doc;
        }
        return out;
    });
}

bool WordDoc::isModified() const
{
    return uno::guarded(QStringLiteral("读取文档状态失败"),
                        [&] { return Reference<css::util::XModifiable>(d->doc(), UNO_QUERY_THROW)->isModified(); });
}

bool WordDoc::heldUnsaved() const noexcept
{
    return d && d->counted && uno::modifiedAtEnd(*d->counted);
}

QString WordDoc::title() const
{
    return uno::guarded(QStringLiteral("读取文档标题失败"),
                        [&] { return uno::toQString(Reference<css::frame::XTitle>(d->doc(), UNO_QUERY_THROW)->getTitle()); });
}

QString WordDoc::ownFile() const
{
    return uno::guarded(QStringLiteral("读取文档位置失败"), [&] {
        const Reference<css::frame::XStorable> st(d->doc(), UNO_QUERY_THROW);
        if (!st->hasLocation() || st->isReadonly())
            return QString();
        return QUrl(uno::toQString(st->getLocation())).toLocalFile();
    });
}

void WordDoc::keepAs(const QString& path)
{
    uno::guarded(QStringLiteral("保存文件“%1”失败").arg(path), [&] {
        const Reference<css::text::XTextDocument> m = d->doc();
        QString filter = QStringLiteral("MS Word 97");
        if (QFileInfo(path) == QFileInfo(ownFile())) {
            for (const css::beans::PropertyValue& a : Reference<css::frame::XModel>(m, UNO_QUERY_THROW)->getArgs()) {
                OUString name;
                if (a.Name == "FilterName" && (a.Value >>= name) && !name.isEmpty())
                    filter = uno::toQString(name);
            }
        }
        const QString part = PartPathBeside(path);
        try {
            keepStored(*d,
                       uno::storeDocument(Reference<css::frame::XStorable>(m, UNO_QUERY_THROW), part, filter, false));
            CommitPartFile(part, path);
        } catch (...) {
            QFile::remove(part);
            throw;
        }
        // What came after the store's read stays unsaved.
        uno::markStored(m);
    });
}

void WordDoc::remove(const DocRange& range)
{
    uno::guarded(QStringLiteral("删除文本失败"), [&] {
        Impl::Change change{*d};
        uno::removeRange(d->layout(), range.start, range.end);
    });
}

quint64 WordDoc::documentId() const
{
    if (!answers())
        return 0;
    try {
        return uno::docState(d->doc())->id;
    } catch (...) {
        return 0;
    }
}

quint64 WordDoc::changeCount() const
{
    return uno::guarded(QStringLiteral("读取文档状态失败"), [&] {
        const Reference<css::text::XTextDocument> m = d->doc();
        d->counted = uno::docState(m);
        return uno::readChanges(m);
    });
}

quint64 WordDoc::editsStored() const noexcept
{
    if (d && d->counted && d->counted->stored >= 0)
        return quint64(d->counted->stored);
    return std::numeric_limits<quint64>::max();
}

quint64 WordDoc::editCount() const noexcept
{
    try {
        if (answers())
            return changeCount(); // counted from now on, the office's own page layout done first
    } catch (...) {
        // Gone meanwhile: the count it reached.
    }
    return d->counted ? uno::changesAtEnd(*d->counted) : 0;
}

} // namespace quor::office

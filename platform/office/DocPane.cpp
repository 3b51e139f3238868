#include "platform/office/DocPane.h"
#include "platform/office/DocPane_p.h"
#include "platform/office/DocState_p.h"
#include "platform/office/FrameBars_p.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeDocs_p.h"
#include "platform/office/TextSelection_p.h"
#include "platform/office/WordDoc_p.h"
#include "platform/office/X11Stack.h"
#include "platform/os/PrivateTemp.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>
#include <cmath>
#include <xcb/xcb.h>

#include <com/sun/star/accessibility/AccessibleRole.hpp>
#include <com/sun/star/accessibility/AccessibleStateType.hpp>
#include <com/sun/star/accessibility/XAccessible.hpp>
#include <com/sun/star/accessibility/XAccessibleContext.hpp>
#include <com/sun/star/accessibility/XAccessibleStateSet.hpp>
#include <com/sun/star/accessibility/XAccessibleValue.hpp>
#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XSystemChildFactory.hpp>
#include <com/sun/star/awt/XUnitConversion.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/Frame.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController2.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/frame/XInfobarProvider.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/lang/SystemDependent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/ui/XSidebarProvider.hpp>
#include <com/sun/star/util/MeasureUnit.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/view/DocumentZoomType.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

namespace quor::office {

namespace css = uno::css;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using uno::ignoringErrors;
using uno::OUString;

namespace {

// The window state a new Writer view takes its sidebar's from says hidden. Hidden only after the load, the
// sidebar leaves its docking strip at the pane's right edge and may show again once the view has
// settled; the office starts from the state its last view saved, which a crash or a kill never saves.
void hideSidebarOfNewViews()
{
    Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(uno::context());
    css::uno::Sequence<Any> args(1);
    args.getArray()[0] <<=
        css::beans::NamedValue(OUString("nodepath"), Any(OUString("/org.openoffice.Office.Views/Windows")));
    Reference<css::container::XNameContainer> windows(
        provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", args),
        UNO_QUERY_THROW);
    const OUString sidebar("swriter/10336"); // the sidebar's child window in Writer
    Reference<css::beans::XPropertySet> state;
    if (windows->hasByName(sidebar)) {
        state.set(windows->getByName(sidebar), UNO_QUERY_THROW);
    } else {
        state.set(Reference<css::lang::XSingleServiceFactory>(windows, UNO_QUERY_THROW)->createInstance(),
                  UNO_QUERY_THROW);
        windows->insertByName(sidebar, Any(state));
    }
    state->setPropertyValue(OUString("Visible"), Any(false));
    // The state's own data overrides Visible: "V2,<V or H>,…".
    Reference<css::container::XNameContainer> data(state->getPropertyValue(OUString("UserData")), UNO_QUERY_THROW);
    const OUString key("Data");
    OUString saved;
    if (data->hasByName(key))
        data->getByName(key) >>= saved;
    const Any hidden(saved.startsWith("V2,V") ? OUString("V2,H") + saved.copy(4) : OUString("V2,H,0"));
    if (data->hasByName(key))
        data->replaceByName(key, hidden);
    else
        data->insertByName(key, hidden);
    Reference<css::util::XChangesBatch>(windows, UNO_QUERY_THROW)->commitChanges();
}

} // namespace

// ---- Impl ----

DocPane::Impl::Impl(DocPane* pane) : q(pane)
{
    panes().append(this);
    sizeCheck.setSingleShot(true);
    sizeCheck.setInterval(kSizeCheckMs);
    QObject::connect(&sizeCheck, &QTimer::timeout, q, [this] { ignoringErrors([&] { checkSize(); }); });
}

DocPane::Impl::~Impl()
{
    panes().removeOne(this);
}

void DocPane::Impl::readProgramKeys()
{
    QSet<int> keys;
    auto take = [&](const QKeySequence& seq) {
        if (seq.count() != 1)
            return;
        const QKeyCombination k = seq[0];
        // Esc types nothing: taking it leaves the typist all the text keys.
        const bool fkey = (k.key() >= Qt::Key_F1 && k.key() <= Qt::Key_F35) || k.key() == Qt::Key_Escape;
        if (fkey || (k.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            keys.insert(k.toCombined());
    };
    for (const QKeySequence& k : extraKeys)
        take(k);
    QWidget* top = q->window();
    QList<QAction*> actions = top->findChildren<QAction*>();
    actions += top->actions();
    for (const QAction* a : actions) {
        for (const QKeySequence& k : a->shortcuts())
            take(k);
    }
    grabProgramKeys(host, keys, [this](const QKeySequence& key) { programKey(key); });
}

void DocPane::Impl::programKey(const QKeySequence& key)
{
    if (shortcutHandler && shortcutHandler(key))
        return;
    QWidget* top = q->window();
    QList<QAction*> actions = top->findChildren<QAction*>();
    actions += top->actions();
    for (QAction* a : actions) {
        if (a->shortcuts().contains(key) && a->isEnabled()) {
            a->trigger();
            return;
        }
    }
}

QList<DocPane::Impl*>& DocPane::Impl::panes()
{
    static QList<Impl*> all;
    return all;
}

DocPane* DocPane::Impl::showing(const Reference<css::uno::XInterface>& document)
{
    if (!document.is())
        return nullptr;
    for (Impl* p : panes()) {
        if (p->document.is() && p->frameAlive() && p->document == document)
            return p->q;
    }
    return nullptr;
}

bool DocPane::Impl::frameAlive() const
{
    return frame.is() && generation == OfficeApp::instance().generation();
}

void DocPane::Impl::ensureFrame()
{
    // Restarts an office that died; the frame of the old one is then gone.
    auto ctx = uno::context();
    // A failed load may leave the frame disposed: it then has no window any more.
    if (frameAlive()) {
        if (const Reference<css::awt::XWindow> window = frame->getContainerWindow(); window.is()) {
            // A document closed through another handle took the frame's window and bars down with it.
            uno::bringBackFrame(Reference<css::frame::XFrame>(frame.get()), window);
            return;
        }
    }
    // A frame of an office that is gone cannot be closed any more: only forget it.
    forget();

    waitUntilOnScreen();
    const WId parent = host->winId();
    // The office opens its window on our X window: it must exist on the server first.
    syncWithServer();
    generation = OfficeApp::instance().generation();
    // Once for each office, before its first pane; a pane without the setting still works.
    static quint64 sidebarHidden = 0;
    if (sidebarHidden != generation) {
        sidebarHidden = generation;
        ignoringErrors([] { hideSidebarOfNewViews(); });
    }
    Reference<css::awt::XSystemChildFactory> factory(css::awt::Toolkit::create(ctx), UNO_QUERY_THROW);
    Reference<css::awt::XWindowPeer> peer = factory->createSystemChild(
        Any(sal_Int64(parent)), css::uno::Sequence<sal_Int8>(16), css::lang::SystemDependent::SYSTEM_XWINDOW);
    if (!peer.is())
        throw Error(QStringLiteral("办公软件无法在窗格中打开窗口"));
    container.set(peer, UNO_QUERY_THROW);
    place();
    container->setVisible(true);
    takeFocusByClicks(host);

    frame = css::frame::Frame::create(ctx);
    frame->initialize(container);
    Reference<css::frame::XFramesSupplier>(uno::desktop(), UNO_QUERY_THROW)->getFrames()->append(
        Reference<css::frame::XFrame>(frame, UNO_QUERY_THROW));
    guard = uno::guardFrame(frame.get());
}

void DocPane::Impl::waitUntilOnScreen()
{
    const QWidget* top = q->window();
    QElapsedTimer waited;
    waited.start();
    while (top->isVisible() && !top->isMinimized() && !(top->windowHandle() && top->windowHandle()->isExposed())
           && waited.elapsed() < kOnScreenWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
}

void DocPane::Impl::syncWithServer()
{
    if (xcb_connection_t* c = x11::connection())
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
}

void DocPane::Impl::closeFrame()
{
    if (frameAlive() && OfficeApp::instance().answers()) {
        // Unsaved changes are discarded: the office must not stop on its save question.
        uno::discardChanges(document);
        uno::releaseFrame(frame.get(), guard);
        uno::takeDownBars(Reference<css::frame::XFrame>(frame.get()));
        ignoringErrors([&] { Reference<css::util::XCloseable>(frame, UNO_QUERY_THROW)->close(true); });
        ignoringErrors([&] { container->dispose(); });
    }
    forget();
}

void DocPane::Impl::forget()
{
    marked.reset();
    frame.clear();
    container.clear();
    document.clear();
    guard.clear();
}

void DocPane::Impl::placeHost()
{
    host->setGeometry(-overhang.left(), -overhang.top(), q->width() + overhang.left() + overhang.right(),
                      q->height() + overhang.top() + overhang.bottom());
}

void DocPane::Impl::place()
{
    if (!container.is())
        return;
    const qreal ratio = host->devicePixelRatioF();
    container->setPosSize(0, 0, qRound(host->width() * ratio), qRound(host->height() * ratio),
                          css::awt::PosSize::POSSIZE);
    sizeNudges = 0;
    sizeCheck.start();
}

bool DocPane::Impl::officeHasHostSize() const
{
    const qreal ratio = host->devicePixelRatioF();
    const css::awt::Rectangle r = container->getPosSize();
    return r.Width == qRound(host->width() * ratio) && r.Height == qRound(host->height() * ratio);
}

void DocPane::Impl::checkSize()
{
    if (!frameAlive() || !host->isVisible() || officeHasHostSize() || ++sizeNudges > kMaxSizeNudges)
        return;
    // Two configure events of the host, the last with its size; the office drops the first.
    host->resize(host->width(), host->height() - 1);
    placeHost();
    sizeCheck.start();
}

void DocPane::Impl::loadUrl(const OUString& url, const css::uno::Sequence<css::beans::PropertyValue>& args,
                            const QString& what)
{
    uno::guarded(what, [&] {
        ensureFrame();
        // The document shown so far goes without the office asking to save it.
        uno::discardChanges(document);
        document.clear();
        // The office's own read-only view comes with a document loaded read-only: a document of the office
        // shown here (setDocument) stays as it is, and a writable load takes the arguments as they are.
        css::uno::Sequence<css::beans::PropertyValue> loadArgs = args;
        bool ownModel = true;
        for (const css::beans::PropertyValue& a : args)
            if (a.Name == "Model")
                ownModel = false;
        if (ownModel && readOnly) {
            loadArgs.realloc(args.getLength() + 1);
            loadArgs.getArray()[args.getLength()] = uno::arg("ReadOnly", Any(readOnly));
        }
        shownReadOnly = false;
        Reference<css::lang::XComponent> doc;
        try {
            Reference<css::frame::XComponentLoader> loader(frame, UNO_QUERY_THROW);
            doc = loader->loadComponentFromURL(url, OUString("_self"), 0, loadArgs);
        } catch (...) {
            // The frame may still show the previous document.
            ignoringErrors([&] {
                if (Reference<css::frame::XController> c = frame->getController(); c.is())
                    document.set(c->getModel(), UNO_QUERY);
            });
            throw;
        }
        if (!Reference<css::text::XTextDocument>(doc, UNO_QUERY).is()) {
            // A spreadsheet or a drawing: the pane shows Writer documents only.
            uno::closeDiscarding(doc);
            throw Error(QStringLiteral("不是文字文档"));
        }
        document = doc;
        marked.reset();
        shownReadOnly = ownModel && readOnly;
        if (shownReadOnly) {
            // The office offers to edit a document opened read-only (its bar over the page, its menu): the
            // offer goes where it already shows, and the command is locked.
            Reference<css::frame::XModel2>(doc, UNO_QUERY_THROW)
                ->setArgs(uno::args({uno::arg("LockEditDoc", Any(true))}));
            Reference<css::frame::XInfobarProvider> infobars(frame->getController(), UNO_QUERY);
            if (infobars.is() && infobars->hasInfobar(OUString("readonly")))
                infobars->removeInfobar(OUString("readonly"));
        }
        // A document the program filled before it came here (setDocument) has undo steps that are no
        // edits of the user's.
        uno::clearUndo(document);
        applyView();
    });
}

void DocPane::Impl::applyView()
{
    ignoringErrors([&] { place(); });
    // The window's actions may have changed since the last load.
    readProgramKeys();
    ignoringErrors([&] {
        Reference<css::frame::XController2> c(controller(), UNO_QUERY_THROW);
        if (Reference<css::ui::XSidebarProvider> sidebar = c->getSidebar(); sidebar.is())
            sidebar->setVisible(false);
    });
    if (bars)
        q->setBars(*bars);
    if (pageBoundaries)
        q->setPageBoundaries(*pageBoundaries);
    if (pageWidth)
        q->setPageWidthZoom();
    else if (zoomPercent)
        q->setZoom(*zoomPercent);
}

Reference<css::frame::XController> DocPane::Impl::controller() const
{
    if (!frameAlive() || !document.is())
        throw Error(QStringLiteral("窗格中没有文档"));
    return frame->getController();
}

Reference<css::beans::XPropertySet> DocPane::Impl::viewSettings() const
{
    Reference<css::view::XViewSettingsSupplier> s(controller(), UNO_QUERY_THROW);
    return s->getViewSettings();
}

// ---- DocPane ----

DocPane::DocPane(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    // The office draws into a child of this widget's own X window.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setMinimumSize(1, 1);
    d->host = new QWidget(this);
    d->host->setAttribute(Qt::WA_NativeWindow);
    d->placeHost();
}

DocPane::~DocPane()
{
    // The office window must go before ours: it would otherwise lose its parent under the office's feet.
    ignoringErrors([&] { d->closeFrame(); });
    releaseProgramKeys(d->host);
    releaseFocus(d->host);
}

void DocPane::load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("打开文件“%1”失败：文件不存在").arg(path));
    // Writer documents only: a spreadsheet filter would stop on its import dialog.
    d->loadUrl(uno::fileUrl(path), uno::loadArguments(false, "com.sun.star.text.TextDocument"),
               QStringLiteral("打开文件“%1”失败").arg(path));
}

void DocPane::newDocument()
{
    if (!d->readOnly) {
        d->loadUrl(OUString("private:factory/swriter"), uno::loadArguments(false, "com.sun.star.text.TextDocument"),
                   QStringLiteral("新建文档失败"));
        return;
    }
    // The office gives its read-only view only to a document it read from a file: a new empty one, kept
    // until the office has read it. The empty document asks to be opened read-only itself, so that the
    // office offers no editing in a bar over the page, which it may show after the load has returned.
    const QString file = os::tempFilePath(QStringLiteral("odt"));
    const auto remove = qScopeGuard([&] { QFile::remove(file); });
    uno::guarded(QStringLiteral("新建文档失败"), [&] {
        WordDoc blank = WordDoc::createHidden();
        const auto closeBlank = qScopeGuard([&] { ignoringErrors([&] { blank.close(); }); });
        const Reference<css::text::XTextDocument> model = WordDocAccess::showModel(blank);
        Reference<css::beans::XPropertySet> settings(Reference<css::lang::XMultiServiceFactory>(model, UNO_QUERY_THROW)
                                                         ->createInstance(
                                                             OUString("com.sun.star.text.DocumentSettings")),
                                                     UNO_QUERY_THROW);
        settings->setPropertyValue(OUString("LoadReadonly"), Any(true));
        uno::storeTo(Reference<css::lang::XComponent>(model, UNO_QUERY_THROW), file, QStringLiteral("writer8"));
    });
    d->loadUrl(uno::fileUrl(file), uno::loadArguments(false, "com.sun.star.text.TextDocument"),
               QStringLiteral("新建文档失败"));
}

void DocPane::setDocument(const WordDoc& doc)
{
    const QString what = QStringLiteral("显示文档失败");
    // Throws for a closed document and for one of an office that has ended.
    const Reference<css::text::XTextDocument> model = uno::guarded(what, [&] { return WordDocAccess::showModel(doc); });
    if (d->document.is() && d->frameAlive() && d->document == model)
        return;
    // The window the document had so far; a hidden one has no use once the pane shows it.
    Reference<css::frame::XFrame> before;
    ignoringErrors([&] {
        if (Reference<css::frame::XController> c = model->getCurrentController(); c.is())
            before = c->getFrame();
    });
    // A second view of the same model, in the pane's frame.
    d->loadUrl(OUString("private:object"), uno::args({uno::arg("Model", Any(model))}), what);
    ignoringErrors([&] {
        if (!before.is() || before == Reference<css::frame::XFrame>(d->frame.get()))
            return;
        if (Reference<css::awt::XWindow2>(before->getContainerWindow(), UNO_QUERY_THROW)->isVisible())
            return; // the user's own window stays
        Reference<css::util::XCloseable>(before, UNO_QUERY_THROW)->close(true);
    });
}

WordDoc DocPane::document() const
{
    if (!d->document.is() || !d->frameAlive())
        return WordDoc();
    return WordDocAccess::wrap(Reference<css::text::XTextDocument>(d->document, UNO_QUERY), d->generation, true);
}

bool DocPane::filledByOffice() const
{
    if (!d->frameAlive() || !d->host->isVisible() || !OfficeApp::instance().answers())
        return false;
    try {
        return d->officeHasHostSize();
    } catch (...) {
        return false;
    }
}

bool DocPane::hasDocument() const
{
    if (!d->document.is() || !d->frameAlive() || !OfficeApp::instance().answers())
        return false;
    // The document may have been closed through a WordDoc handle on it.
    try {
        Reference<css::frame::XModel>(d->document, UNO_QUERY_THROW)->getURL();
        return true;
    } catch (...) {
        return false;
    }
}

void DocPane::close()
{
    d->closeFrame();
}

void DocPane::save(const QString& path)
{
    uno::guarded(QStringLiteral("保存文件“%1”失败").arg(path), [&] {
        d->controller(); // throws when there is no document
        uno::storeTo(d->document, path, QStringLiteral("MS Word 97"));
    });
}

bool DocPane::markStored(std::optional<quint64> readAt)
{
    return uno::guarded(QStringLiteral("写入文档失败"), [&] {
        d->controller();
        const Reference<css::text::XTextDocument> doc(d->document, UNO_QUERY_THROW);
        d->marked = uno::docState(doc);
        return uno::markStored(doc, readAt);
    });
}

QString DocPane::documentText() const
{
    return uno::guarded(QStringLiteral("读取文档失败"), [&] {
        d->controller();
        Reference<css::text::XTextDocument> doc(d->document, UNO_QUERY_THROW);
        return uno::toQString(doc->getText()->getString());
    });
}

bool DocPane::isModified() const
{
    return uno::guarded(QStringLiteral("读取文档失败"), [&] {
        d->controller();
        return Reference<css::util::XModifiable>(d->document, UNO_QUERY_THROW)->isModified() == sal_True;
    });
}

void DocPane::setModified(bool modified)
{
    uno::guarded(QStringLiteral("写入文档失败"), [&] {
        d->controller();
        Reference<css::util::XModifiable>(d->document, UNO_QUERY_THROW)->setModified(modified ? sal_True : sal_False);
        if (!modified) {
            const Reference<css::text::XTextDocument> doc(d->document, UNO_QUERY_THROW);
            d->marked = uno::docState(doc);
            uno::readModified(doc); // counted from here on
        }
    });
}

bool DocPane::edited() const noexcept
{
    if (!d->marked)
        return false;
    try {
        const OfficeApp& app = OfficeApp::instance();
        if (d->generation == app.generation() && d->document.is() && app.answers())
            return uno::readModified(Reference<css::text::XTextDocument>(d->document, UNO_QUERY_THROW));
    } catch (...) {
        // Gone meanwhile: what it noted.
    }
    return uno::modifiedAtEnd(*d->marked);
}

QString DocPane::selectionText() const
{
    return uno::guarded(QStringLiteral("读取选定内容失败"), [&] { return uno::selectionText(d->controller()); });
}

QList<TextGrid> DocPane::selectedTables() const
{
    return uno::guarded(QStringLiteral("读取选定的表格失败"),
                        [&] { return uno::selectedTables(d->controller()); });
}

void DocPane::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    if (!d->document.is() || !d->frameAlive() || d->shownReadOnly == readOnly)
        return;
    // A document keeps the view it was loaded with.
    newDocument();
}

bool DocPane::isReadOnly() const
{
    return d->readOnly;
}

void DocPane::setZoom(int percent)
{
    d->zoomPercent = percent;
    d->pageWidth = false;
    if (!d->document.is() || !d->frameAlive())
        return;
    uno::guarded(QStringLiteral("设置显示比例%1%失败").arg(percent), [&] {
        Reference<css::beans::XPropertySet> vs = d->viewSettings();
        vs->setPropertyValue(OUString("ZoomType"), Any(sal_Int16(css::view::DocumentZoomType::BY_VALUE)));
        vs->setPropertyValue(OUString("ZoomValue"), Any(sal_Int16(percent)));
    });
}

void DocPane::setPageWidthZoom()
{
    d->pageWidth = true;
    d->zoomPercent.reset();
    if (!d->document.is() || !d->frameAlive())
        return;
    uno::guarded(QStringLiteral("设置按页宽显示失败"), [&] {
        d->viewSettings()->setPropertyValue(OUString("ZoomType"),
                                            Any(sal_Int16(css::view::DocumentZoomType::PAGE_WIDTH)));
    });
}

int DocPane::zoom() const
{
    return uno::guarded(QStringLiteral("读取显示比例失败"), [&] {
        sal_Int16 value = 0;
        d->viewSettings()->getPropertyValue(OUString("ZoomValue")) >>= value;
        return int(value);
    });
}

namespace {

// The horizontal scroll bar among the accessible children of a window (depth first, a few levels).
Reference<css::accessibility::XAccessibleValue> horizontalScrollBar(const Reference<css::accessibility::XAccessible>& a,
                                                                     int depth)
{
    if (!a.is() || depth < 0)
        return {};
    Reference<css::accessibility::XAccessibleContext> c = a->getAccessibleContext();
    if (!c.is())
        return {};
    if (c->getAccessibleRole() == css::accessibility::AccessibleRole::SCROLL_BAR) {
        Reference<css::accessibility::XAccessibleStateSet> states = c->getAccessibleStateSet();
        if (states.is() && states->contains(css::accessibility::AccessibleStateType::HORIZONTAL))
            return Reference<css::accessibility::XAccessibleValue>(c, UNO_QUERY);
        return {};
    }
    const sal_Int64 n = c->getAccessibleChildCount();
    for (sal_Int64 i = 0; i < n && i < 64; ++i)
        if (auto bar = horizontalScrollBar(c->getAccessibleChild(sal_Int32(i)), depth - 1); bar.is())
            return bar;
    return {};
}

struct FirstPage {
    int width = 0;      // twips
    int leftMargin = 0; // twips
};

int hmmToTwips(sal_Int32 hmm)
{
    return int(std::lround(hmm * 1440.0 / 2540.0));
}

// The page style of the document's first paragraph: its width and left margin.
FirstPage firstPage(const Reference<css::lang::XComponent>& document)
{
    Reference<css::text::XTextDocument> text(document, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> start(text->getText()->createTextCursor(), UNO_QUERY_THROW);
    OUString name;
    start->getPropertyValue(OUString("PageStyleName")) >>= name;
    Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> pages(families->getStyleFamilies()->getByName(OUString("PageStyles")),
                                                 UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> page(pages->getByName(name), UNO_QUERY_THROW);
    sal_Int32 width = 0, left = 0;
    page->getPropertyValue(OUString("Width")) >>= width;
    page->getPropertyValue(OUString("LeftMargin")) >>= left;
    return {hmmToTwips(width), hmmToTwips(left)};
}

} // namespace

void DocPane::showStart()
{
    uno::guarded(QStringLiteral("滚动文档视图失败"), [&] {
        Reference<css::text::XTextViewCursorSupplier> views(d->controller(), UNO_QUERY_THROW);
        views->getViewCursor()->gotoStart(false);
        // The view followed the cursor only until the first characters showed: the page's left edge, margin
        // and all, comes into view too.
        Reference<css::accessibility::XAccessible> window(d->frame->getComponentWindow(), UNO_QUERY_THROW);
        if (Reference<css::accessibility::XAccessibleValue> bar = horizontalScrollBar(window, 4); bar.is())
            bar->setCurrentValue(Any(sal_Int32(0)));
    });
}

void DocPane::scrollToHorizontalMiddle()
{
    uno::guarded(QStringLiteral("滚动文档视图失败"), [&] {
        d->controller(); // throws when there is no document
        Reference<css::accessibility::XAccessible> window(d->frame->getComponentWindow(), UNO_QUERY_THROW);
        Reference<css::accessibility::XAccessibleValue> bar = horizontalScrollBar(window, 4);
        if (!bar.is())
            return; // no scroll bar: the page fits
        // The bar stops short of its maximum by the visible width: the end read back is the range.
        sal_Int32 docWidth = 0, end = 0;
        bar->getMaximumValue() >>= docWidth;
        bar->setCurrentValue(Any(docWidth));
        bar->getCurrentValue() >>= end;
        const sal_Int32 middle = sal_Int32(std::lround(end / 2.0));
        bar->setCurrentValue(Any(middle));
        // The middle hides less than Word's page margin; the office's own pages keep 2 cm and narrower
        // margins exist, whose lines would lose their first characters: the pane's left edge then stays a
        // little before the text instead.
        const FirstPage page = firstPage(d->document);
        const int textLeft = (docWidth - page.width) / 2 + page.leftMargin; // a border, then the page
        const double perPixel = twipsPerPixel() * 100.0 / std::max(1, zoom());
        const int hidden = int(std::lround((d->overhang.left() + 2) * perPixel)); // behind the pane's edge
        // The office scrolls in steps of a few pixels: a request may stop short; ask again past it.
        sal_Int32 value = middle;
        for (int tries = 0; tries < 4; ++tries) {
            const int over = visibleArea().left() + hidden - textLeft;
            if (over <= 0 || value == 0)
                break;
            value = std::max<sal_Int32>(0, value - std::max(over, int(std::ceil(perPixel))));
            bar->setCurrentValue(Any(value));
        }
    });
}

double DocPane::twipsPerPixel() const
{
    const qreal ratio = devicePixelRatioF();
    if (!d->frameAlive())
        return 15.0; // the program's own ratio: 96 pixels to the inch
    return uno::guarded(QStringLiteral("读取屏幕分辨率失败"), [&] {
        Reference<css::awt::XUnitConversion> units(d->container, UNO_QUERY_THROW);
        const css::awt::Size inch =
            units->convertSizeToPixel(css::awt::Size(14400, 14400), css::util::MeasureUnit::TWIP);
        if (inch.Width <= 0)
            throw Error(QStringLiteral("无法读取屏幕分辨率"));
        return 14400.0 / inch.Width * ratio;
    });
}

QRect DocPane::visibleArea() const
{
    return uno::guarded(QStringLiteral("读取文档视图失败"), [&] {
        // Writer's view data: cursor x;y;zoom;visible left;top;right;bottom;... in twips.
        OUString viewData;
        d->controller()->getViewData() >>= viewData;
        const QStringList parts = uno::toQString(viewData).split(QLatin1Char(';'));
        if (parts.size() < 7)
            throw Error(QStringLiteral("无法读取文档视图"));
        return QRect(QPoint(parts[3].toInt(), parts[4].toInt()), QPoint(parts[5].toInt(), parts[6].toInt()));
    });
}

void DocPane::setPageBoundaries(bool show)
{
    d->pageBoundaries = show;
    if (!d->document.is() || !d->frameAlive())
        return;
    uno::guarded(QStringLiteral("设置页面边界失败"), [&] {
        d->viewSettings()->setPropertyValue(OUString("HideWhitespace"), Any(!show));
    });
}

bool DocPane::pageBoundaries() const
{
    return uno::guarded(QStringLiteral("读取页面边界失败"), [&] {
        bool hidden = false;
        d->viewSettings()->getPropertyValue(OUString("HideWhitespace")) >>= hidden;
        return !hidden;
    });
}

void DocPane::setBars(bool on)
{
    d->bars = on;
    if (!d->document.is() || !d->frameAlive())
        return;
    uno::switchBars(d->frame.get(), on);
}

QStringList DocPane::visibleBars() const
{
    return uno::guarded(QStringLiteral("读取工具栏失败"), [&] {
        d->controller(); // throws when there is no document
        return uno::visibleBars(d->frame.get());
    });
}

void DocPane::setShortcutHandler(std::function<bool(const QKeySequence&)> handler)
{
    d->shortcutHandler = std::move(handler);
}

void DocPane::setProgramKeys(const QList<QKeySequence>& keys)
{
    d->extraKeys = keys;
    d->readProgramKeys();
}

void DocPane::setOverhang(const QMargins& overhang)
{
    d->overhang = overhang;
    d->placeHost();
    ignoringErrors([&] {
        if (d->frameAlive())
            d->place();
    });
}

QMargins DocPane::overhang() const
{
    return d->overhang;
}

void DocPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->placeHost();
    // A resize must not fail: an office that went away leaves the pane empty until the next load.
    ignoringErrors([&] {
        if (d->frameAlive())
            d->place();
    });
}

} // namespace quor::office

#pragma once
// Private to platform/office: the UNO side of a DocPane, so the document layer of this folder can reach the
// component a pane shows. Only .cpp files of this folder include it.
#include "platform/office/DocPane.h"
#include "platform/office/KeyGrab_p.h"
#include "platform/office/PaneGuard_p.h"
#include "platform/office/UnoBridge_p.h"

#include <QList>
#include <QMargins>
#include <QTimer>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Sequence.hxx>

#include <functional>
#include <memory>
#include <optional>

namespace quor::office {

namespace uno {
struct DocState;
}

struct DocPane::Impl {
    explicit Impl(DocPane* pane);
    ~Impl();

    // The panes alive, so a document can be traced to the pane that shows it.
    static QList<Impl*>& panes();
    // The pane whose document this is; nullptr when no pane shows it.
    static DocPane* showing(const uno::Reference<uno::css::uno::XInterface>& document);

    DocPane* q;
    // Native child of the pane, placed over the pane plus the overhang; the office fills it. The office
    // sizes its window to its parent by itself, so the overhang must come from a parent of our own.
    QWidget* host = nullptr;
    QMargins overhang{3, 3, 3, 3};
    // View state the pane keeps across loads (each load makes a new view).
    std::optional<bool> bars;
    std::optional<int> zoomPercent; // no value with pageWidth set
    bool pageWidth = false;
    std::optional<bool> pageBoundaries;
    bool readOnly = false;
    // The shown document was loaded read-only by the pane.
    bool shownReadOnly = false;

    // The frame lives in the office of generation `generation`; after a restart it is gone.
    quint64 generation = 0;
    uno::Reference<uno::css::frame::XFrame2> frame;
    uno::Reference<uno::css::awt::XWindow> container;
    uno::Reference<uno::css::lang::XComponent> document;
    // Keeps the office's close, quit and save commands out of the frame (see guardFrame).
    uno::Reference<uno::css::frame::XDispatchProviderInterceptor> guard;
    // The document's state once the program marked it unchanged (setModified, markStored).
    std::shared_ptr<uno::DocState> marked;
    std::function<bool(const QKeySequence&)> shortcutHandler;
    QList<QKeySequence> extraKeys;

    bool frameAlive() const;
    // The office makes its window at the pane's size and may miss a resize that comes before our window
    // is on screen, keeping its page at the size it was made with: a pane of a window being shown makes
    // its office window once the window is on screen (a few seconds at most), handling no user input
    // meanwhile. A pane of a hidden or minimized window makes it at once.
    static constexpr int kOnScreenWaitMs = 5000;
    void waitUntilOnScreen();
    // Our requests reach the X server before the office is told about our windows. No event is handled
    // meanwhile: a command of the user would run in the middle of the window's making of its panes.
    static void syncWithServer();
    void ensureFrame();
    void closeFrame();
    void forget();
    void placeHost();
    void place();
    // The office's window takes its size only from the configure events of the host (the pane's own resize
    // request does nothing), and drops such an event when another of its windows' follows at once, the top
    // window's among them: a pane resized just before its window is shown, maximized or moved may keep its
    // old size, drawn in a corner, the rest black, and a click there reaches no part of the office (no menu).
    // After each placing the pane compares the office's size with the host's and makes the host configure
    // anew while they differ.
    static constexpr int kSizeCheckMs = 40;
    static constexpr int kMaxSizeNudges = 20;
    QTimer sizeCheck;
    int sizeNudges = 0;
    void checkSize();
    bool officeHasHostSize() const;
    // Loads into the pane's frame; the component must be a text document.
    void loadUrl(const uno::OUString& url, const uno::css::uno::Sequence<uno::css::beans::PropertyValue>& args,
                 const QString& what);
    void applyView();
    // Reads the program's keys anew and takes them from the office: the extra keys and the Ctrl, Alt and
    // function-key shortcuts of the actions of the pane's window (plain keys stay the typist's).
    void readProgramKeys();
    // On the Qt thread: a program key pressed in the office window.
    void programKey(const QKeySequence& key);

    uno::Reference<uno::css::frame::XController> controller() const;
    uno::Reference<uno::css::beans::XPropertySet> viewSettings() const;
};

} // namespace quor::office

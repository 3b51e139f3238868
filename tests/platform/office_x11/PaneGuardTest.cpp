// A pane's frame refuses the office's close, save and quit commands, whatever asks for them: a key, a menu
// entry and a bar's button all ask the frame for the command's dispatch. A document window of the user's
// keeps them. The office of DocPaneTest.cpp serves these too.
#include "platform/office/DocPane.h"
#include "platform/office/DocPane_p.h"
#include "platform/office/OfficeDocs_p.h"
#include "platform/office/WordDoc.h"
#include "platform/office/WordDoc_p.h"
#include "support/X11Windows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/util/URL.hpp>
#include <com/sun/star/util/URLTransformer.hpp>

using namespace quor;
using namespace quor::office;
namespace css = ::com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// True when the frame has a dispatch for the command, as a menu entry or key of it would ask.
bool dispatches(const Reference<css::frame::XDispatchProvider>& frame, const QString& command)
{
    css::util::URL url;
    url.Complete = uno::toOUString(command);
    css::util::URLTransformer::create(uno::context())->parseStrict(url);
    return frame->queryDispatch(url, "_self", 0).is();
}

const QStringList kRefused{
    ".uno:CloseDoc", ".uno:CloseWin",    ".uno:CloseFrame",       ".uno:Quit",         ".uno:Save",
    ".uno:SaveAs",   ".uno:SaveACopy",   ".uno:SaveAll",          ".uno:SaveAsRemote", ".uno:SaveAsTemplate",
    ".uno:ExportTo", ".uno:ExportToPDF", ".uno:ExportDirectToPDF"};

// Ctrl+N, Ctrl+O and their bar buttons and menu entries in Writer and Calc, and what the 新建 entries ask for.
const QStringList kNoNewWindow{".uno:AddDirect",
                               ".uno:NewDoc",
                               ".uno:NewWindow",
                               ".uno:Open",
                               ".uno:OpenFromWriter",
                               ".uno:OpenFromCalc",
                               ".uno:OpenRemote",
                               ".uno:OpenUrl",
                               ".uno:OpenTemplate",
                               ".uno:RecentFileList",
                               ".uno:AutoPilotMenu",
                               "private:factory/swriter",
                               "private:factory/swriter?slot=21051",
                               "private:factory/swriter/GlobalDocument",
                               "private:factory/scalc"};

int frameCount()
{
    return Reference<css::frame::XFramesSupplier>(uno::desktop(), UNO_QUERY_THROW)->getFrames()->getCount();
}

// A pane with the office's bars, in the window once it is on screen; null when it never came.
DocPane* paneWithBars(QWidget& window)
{
    auto* pane = new DocPane(&window);
    pane->setGeometry(0, 0, 500, 300);
    window.resize(500, 300);
    window.show();
    if (!test::waitFor([&] { return window.isVisible(); }))
        return nullptr;
    pane->setBars(true);
    return pane;
}

TEST(PaneGuardTest, APanesFrameRefusesCloseSaveAndQuitAcrossLoads)
{
    QWidget window;
    DocPane* pane = paneWithBars(window);
    ASSERT_NE(pane, nullptr) << "the window never came on screen";
    WordDoc user = WordDoc::createVisible();
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        if (load < 2)
            pane->newDocument();
        else
            pane->setDocument(user); // a second view of a document the user has on screen
        Reference<css::frame::XDispatchProvider> frame(pane->impl().frame, UNO_QUERY_THROW);
        for (const QString& c : kRefused + kNoNewWindow)
            EXPECT_FALSE(dispatches(frame, c)) << c.toStdString();
        EXPECT_TRUE(dispatches(frame, ".uno:Bold"));
        EXPECT_TRUE(dispatches(frame, ".uno:Undo"));
    }
    // The user's own window of the same document saves and closes as usual.
    Reference<css::frame::XModel2> model(WordDocAccess::showModel(user), UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> views = model->getControllers();
    int others = 0;
    while (views->hasMoreElements()) {
        Reference<css::frame::XController> c(views->nextElement(), UNO_QUERY_THROW);
        if (c->getFrame() == Reference<css::frame::XFrame>(pane->impl().frame.get()))
            continue;
        ++others;
        Reference<css::frame::XDispatchProvider> own(c->getFrame(), UNO_QUERY_THROW);
        EXPECT_TRUE(dispatches(own, ".uno:Save"));
        EXPECT_TRUE(dispatches(own, ".uno:CloseDoc"));
    }
    EXPECT_EQ(others, 1);
    pane->close();
    user.close();
}

// The bar's 新建 (a new document at once, no dialog) asked of a pane's frame, as its button and Ctrl+N do:
// no window comes, so none can hold the program's quit with an unsaved document.
TEST(PaneGuardTest, APanesNewOpensNoWindow)
{
    QWidget window;
    DocPane* pane = paneWithBars(window);
    ASSERT_NE(pane, nullptr) << "the window never came on screen";
    pane->newDocument();
    const int frames = frameCount();
    Reference<css::frame::XDispatchProvider> frame(pane->impl().frame, UNO_QUERY_THROW);
    const Reference<css::frame::XDispatchHelper> helper = css::frame::DispatchHelper::create(uno::context());
    // The button's own command, then what it asks for when pressed: a new document where the office likes.
    helper->executeDispatch(frame, ".uno:AddDirect", "_self", 0, {});
    helper->executeDispatch(frame, "private:factory/swriter", "_default", 0, {});
    // A new document's window comes within a second or two; none in five is none.
    EXPECT_FALSE(test::waitFor([&] { return frameCount() > frames; }, 5000)) << "a new office window came";
    // Those that came anyway go unsaved, so that the office's quit does not stop on them.
    const Reference<css::frame::XFrames> all =
        Reference<css::frame::XFramesSupplier>(uno::desktop(), UNO_QUERY_THROW)->getFrames();
    for (int i = all->getCount() - 1; i >= frames; --i) {
        Reference<css::frame::XFrame> extra(all->getByIndex(i), UNO_QUERY);
        if (!extra.is() || extra == Reference<css::frame::XFrame>(pane->impl().frame.get()))
            continue;
        if (Reference<css::frame::XController> c = extra->getController(); c.is())
            uno::closeDiscarding(Reference<css::lang::XComponent>(c->getModel(), UNO_QUERY));
    }
    pane->close();
}

} // namespace

// A pane's frame refuses the office's close, save and quit commands, whatever asks for them: a key, a menu
// entry and a bar's button all ask the frame for the command's dispatch. A document window of the user's
// keeps them. The office of DocPaneTest.cpp serves these too.
#include "platform/office/DocPane.h"
#include "platform/office/DocPane_p.h"
#include "platform/office/WordDoc.h"
#include "platform/office/WordDoc_p.h"
#include "support/X11Windows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/util/URL.hpp>
#include <com/sun/star/util/URLTransformer.hpp>

using namespace quor;
using namespace quor::office;
namespace css = ::com::sun::star;
using css::uno::Reference;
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

TEST(PaneGuardTest, APanesFrameRefusesCloseSaveAndQuitAcrossLoads)
{
    QWidget window;
    auto* pane = new DocPane(&window);
    pane->setGeometry(0, 0, 500, 300);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
    pane->setBars(true);
    WordDoc user = WordDoc::createVisible();
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        if (load < 2)
            pane->newDocument();
        else
            pane->setDocument(user); // a second view of a document the user has on screen
        Reference<css::frame::XDispatchProvider> frame(pane->impl().frame, UNO_QUERY_THROW);
        for (const QString& c : kRefused)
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

} // namespace

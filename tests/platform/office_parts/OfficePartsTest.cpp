// An office lacking a part a pane needs, or whose Python cannot start, is named by one sentence of its own,
// wherever it is met, and no start mends it: no office is started for it again.
#include "platform/office/OfficeParts.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "support/EnvGuard.h"
#include "support/OfficeTestEnv.h"
#include "support/OfficeTree.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <functional>

using namespace quor;

namespace {

const QString kProviderMissing =
    QStringLiteral("办公软件（LibreOffice）缺少以下组件：Python 脚本支持。请安装 Debian 软件包 "
                   "libreoffice-script-provider-python，然后重新启动本程序。");

// What f threw as OfficeLacks; empty when it threw nothing or something else.
QString lacking(const std::function<void()>& f)
{
    try {
        f();
    } catch (const office::OfficeLacks& e) {
        return e.text();
    } catch (...) {
    }
    return {};
}

class OfficeStart : public ::testing::Test {
protected:
    void SetUp() override { app.quit(); }
    void TearDown() override
    {
        app.setStartProgram(QString());
        test::quitTestOffice();
    }

    // The same sentence at each start and at a document's creation, which add nothing to it.
    void expectToldEachTime(const QString& sentence)
    {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lacking([&] { app.ensureRunning(); }), sentence);
            EXPECT_EQ(lacking([] { office::WordDoc::createHidden(); }), sentence);
        }
        EXPECT_FALSE(app.answers());
        EXPECT_EQ(app.processId(), 0);
    }

    office::OfficeApp& app = office::OfficeApp::instance();
};

} // namespace

TEST_F(OfficeStart, AnOfficeLackingItsPythonProviderIsNeverStarted)
{
    const test::OfficeTree tree(
        {QStringLiteral("program/services/scriptproviderforpython.rdb"), QStringLiteral("program/pythonscript.py")});
    const test::EnvGuard home("QUOR_OFFICE_HOME", tree.path());
    const quint64 generation = app.generation();
    expectToldEachTime(kProviderMissing);
    EXPECT_EQ(app.generation(), generation);
}

// Its files there but the provider not registered: the office refuses the start's first call, and is not
// started again.
TEST_F(OfficeStart, AnOfficeWhosePythonProviderFailsIsStartedOnce)
{
    const test::OfficeTree tree({},
                                {{QStringLiteral("program/services/scriptproviderforpython.rdb"),
                                  "<?xml version=\"1.0\"?>\n"
                                  "<components xmlns=\"http://openoffice.org/2010/uno-components\"/>\n"}});
    const test::EnvGuard home("QUOR_OFFICE_HOME", tree.path());
    const quint64 generation = app.generation();
    expectToldEachTime(kProviderMissing);
    EXPECT_EQ(app.generation(), generation);
}

// Its first call, right after the start, ends the office; the office is not started again, and no window
// hears of an office's end.
TEST_F(OfficeStart, AnOfficeWhosePythonCannotStartIsStartedOnce)
{
    const test::OfficeWithBrokenPython broken;
    app.setStartProgram(broken.program());
    QObject receiver;
    int ends = 0;
    app.onEnded(&receiver, [&] { ++ends; });
    expectToldEachTime(office::kOfficePythonBroken);
    QCoreApplication::processEvents();
    EXPECT_EQ(broken.starts(), 1);
    EXPECT_EQ(ends, 0);

    // The office's own program still starts, its Python working.
    app.setStartProgram(QString());
    app.ensureRunning();
    EXPECT_TRUE(app.answers());
}

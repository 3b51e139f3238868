// A window that says an error in a box of its own says a missing part of the office once in a run, like the
// common error box: its later office commands fail silently, and no office is started for them.
#include "core/windows/FileChooser.h"
#include "entry/FormDRSJ.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeParts.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/ShowState.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"
#include "support/AnsweredBoxes.h"
#include "support/EnvGuard.h"
#include "support/OfficeTree.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace quor;
using test::AnsweredBoxes;

namespace {

struct Row {
    const char* commands;
    // The packages whose parts the office lacks. A sentence is said once in a run: each row's office lacks
    // another set of parts, so that its sentence is new to the run whatever ran before.
    QStringList packages;
    std::function<void(const QTemporaryDir&)> run;
};

void editorStartThenNew(const QTemporaryDir& dir)
{
    using namespace quor::show;
    InitShowPaths();
    QDir().mkpath(SetDir);
    DocCn.reset();
    DocPath.clear();
    {
        Form1ZhiZuoShiJuan w;
        w.popupMenu = [](QMenu*) {};
        w.endProgram = [] {};
        w.Start();
        ScriptedFileChooser chooser{dir.filePath(QStringLiteral("新.QVTY"))};
        w.MfNew_Click();
        EXPECT_EQ(chooser.pending(), 0);
    }
    DocCn.reset();
    DocPath.clear();
}

void importOpenThenOpenFile(const QTemporaryDir& dir)
{
    QPointer<entry::FormDRSJ> w = new entry::FormDRSJ(test::ProgramBank());
    w->show();
    ScriptedFileChooser chooser{dir.filePath(QStringLiteral("试卷.doc"))};
    w->mOpen_Click();
    EXPECT_EQ(chooser.pending(), 0);
    delete w;
}

TEST(OfficeLacking, EachWindowSaysItOnceInAll)
{
    const QString provider = QStringLiteral("libreoffice-script-provider-python");
    const Row rows[] = {
        {"quorshow's editor: its start, then 新建", {provider}, editorStartThenNew},
        {"quorbank's 导入试卷: its opening, then 打开文档",
         {provider, QStringLiteral("python3-uno")},
         importOpenThenOpenFile},
    };
    office::OfficeApp& app = office::OfficeApp::instance();
    app.quit();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commands);
        QStringList left;
        std::vector<office::OfficePart> parts;
        for (const QString& package : row.packages) {
            parts.push_back(office::officePart(package));
            left << parts.back().files;
        }
        const test::OfficeTree tree(left);
        const test::EnvGuard home("QUOR_OFFICE_HOME", tree.path());
        const QString sentence = office::officeLacksText(parts);
        QTemporaryDir dir;
        AnsweredBoxes boxes;
        row.run(dir);
        EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QStringLiteral("\n----\n")).toStdString();
        EXPECT_TRUE(boxes.texts.value(0).contains(sentence)) << boxes.texts.value(0).toStdString();
        EXPECT_EQ(app.processId(), 0);
    }
}

} // namespace

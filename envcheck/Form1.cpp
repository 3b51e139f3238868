#include "envcheck/Form1.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeParts.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Launch.h"
#include "platform/os/Paths.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kWordOk = QStringLiteral("Word组件正常！");
// The installer of the components: a script that installs the suite's Debian packages.
const QString kInstaller = QStringLiteral("install-components");
} // namespace

QString ComponentFolder(const QString& programFolder)
{
    return os::withSlash(os::resolveNoCase(programFolder, QStringLiteral("ado")));
}

QString OfficeWordProbe()
{
    office::OfficeApp::instance().ensureRunning();
    // The document stays open and visible after the test, so the user sees the engine at work.
    office::WordDoc doc = office::WordDoc::createVisible();
    doc.setParagraphText(1, kWordOk);
    return doc.paragraphText(1);
}

Form1::Form1(QWidget* parent)
    : QWidget(parent)
    , wordProbe(OfficeWordProbe)
    , programFolder(os::appDir())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("quorcheck"));
    resize(ui::twipsToPx(6450), ui::twipsToPx(4845));

    Frame1 = new QGroupBox(QStringLiteral("测试 word组件 和 数据库组件 结果"), this);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setReadOnly(true);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Text1);

    Command1 = new QPushButton(QStringLiteral("开始检测"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    Form_Load();
}

void Form1::Form_Load()
{
    appendText(kCrLf);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void Form1::Command1_Click()
{
    TestWD();
    TestDB();
    TestX11();
}

void Form1::Command2_Click()
{
    close();
}

void Form1::TestWD()
{
    // The office's folder first: a part missing is named with its package, and no office starts for it.
    const std::vector<office::OfficePart> missing = office::missingOfficeParts(office::OfficeApp::officeHome());
    QString readBack, cause;
    if (!missing.empty()) {
        cause = office::officeLacksText(missing);
    } else {
        try {
            readBack = wordProbe();
        } catch (const office::OfficeLacks& e) {
            cause = e.text(); // its Python, found at the start
        } catch (...) {
            // Any other failing step shows only as the test's own failure message.
        }
    }
    if (readBack == kWordOk + QLatin1Char('\r'))
        appendText(readBack + kCrLf);
    else
        setText(QStringLiteral("Word组件出错, 请安装 完整版的LibreOffice（Writer 和 Calc）！")
                + (cause.isEmpty() ? QString() : kCrLf + cause));
}

void Form1::TestDB()
{
    const QString folder = ComponentFolder(programFolder);
    const QString path = os::resolveNoCase(folder, QStringLiteral("test.mdb"));
    if (!QFileInfo(path).isFile()) {
        appendText(kCrLf + kCrLf + QStringLiteral("测试数据库 test.mdb 丢失，数据库组件测试 未能完成！"));
        return;
    }

    QString value;
    try {
        db::Database cn;
        cn.open(path);
        db::Recordset rs;
        rs.open(cn, QStringLiteral("select * from tktest"));
        if (!rs.eof())
            value = rs.value(1).toString();
        rs.close();
    } catch (...) {
        // A missing engine, a damaged file or a missing table all read as an empty value.
    }

    if (value == QStringLiteral("brennac")) {
        appendText(kCrLf + QStringLiteral("数据库组件正常！"));
        return;
    }
    appendText(kCrLf + QStringLiteral("数据库组件  测试出错！"));
    if (ui::MsgBox(QStringLiteral("是否安装数据库组件！"), ui::Buttons::OkCancel, ui::Icon::None,
                   QStringLiteral("安装")) != ui::Answer::Ok)
        return;
    const QString installer = os::resolveNoCase(folder, kInstaller);
    if (QFileInfo(installer).isFile())
        os::startProgram(installer);
    else
        ui::MsgBox(QStringLiteral("数据库组件  %1  丢失, 安装数据库组件失败！").arg(kInstaller));
}

// The panes and the office's visible documents need an X display: a missing one is named, with the package
// that brings it.
void Form1::TestX11()
{
    const QString problem = displayProbe();
    if (!problem.isEmpty())
        appendText(kCrLf + kCrLf + problem);
}

void Form1::appendText(const QString& s)
{
    setText(m_result + s);
}

void Form1::setText(const QString& s)
{
    m_result = s;
    // The box shows lines; Word's paragraph mark before a line break adds nothing visible.
    QString shown = m_result;
    shown.replace(kCrLf, QStringLiteral("\n")).remove(QLatin1Char('\r'));
    Text1->setPlainText(shown);
}

} // namespace quor

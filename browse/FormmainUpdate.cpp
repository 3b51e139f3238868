// Version check, update folders and the about box of the main window.
//
// The addresses live in SysDir + "update.ini" (group [update]):
//   CheckUrl         address answering "version|yyyymmdd"
//   DownloadBase     common beginning of every download-folder address
//   SoftwareInfoUrl  page on program updates
//   BankInfoUrl      page on bank updates
// Every address is empty until the installation sets one: no check goes out, and a command whose
// address is empty says so. Missing keys are written empty, so the file shows what can be set.
// SysDir + "up.dat" replaces, line by line, the base address and the folder rows.
#include "browse/Formmain.h"
#include "browse/frmAbout.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SubjectCodes.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/os/Launch.h"
#include "platform/os/TextFile.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <array>

namespace quor {

using ui::Answer;
using ui::ErrorScope;

namespace {

struct UpdateSettings {
    QString checkUrl;
    QString downloadBase;
    QString softwareInfoUrl;
    QString bankInfoUrl;
};

// The update addresses of the settings file, its missing keys written with their defaults.
UpdateSettings loadUpdateSettings()
{
    struct Key {
        const char* name;
        QString UpdateSettings::*field;
        const char* fallback;
    };
    static const Key keys[] = {
        {"update/CheckUrl", &UpdateSettings::checkUrl, ""},
        {"update/DownloadBase", &UpdateSettings::downloadBase, ""},
        {"update/SoftwareInfoUrl", &UpdateSettings::softwareInfoUrl, ""},
        {"update/BankInfoUrl", &UpdateSettings::bankInfoUrl, ""},
    };
    QSettings file(SysPath(QStringLiteral("update.ini")), QSettings::IniFormat);
    UpdateSettings result;
    for (const Key& k : keys) {
        const QString name = QLatin1String(k.name);
        if (!file.contains(name))
            file.setValue(name, QString::fromLatin1(k.fallback));
        result.*k.field = file.value(name).toString().trimmed();
    }
    return result;
}

// The folder rows after the base address: key, then the folder's own five characters. GZWL stands
// before GZWLJ, so each of the two finds its own row.
constexpr int kFolderSlots = 24;
const std::array<const char*, kFolderSlots - 1> kFolders{
    "CZDLup01/", "CZHXup02/", "CZLSup03/", "CZSWup04/", "CZSXup05/", "CZWLup06/", "CZYWup07/", "CZYYup08/",
    "CZZZup09/", "GZDLup10/", "GZHXup11/", "GZLSup12/", "GZSWup13/", "GZSXup14/", "GZWLup15/", "GZYWup16/",
    "GZYYup17/", "GZZZup18/", "TKRJup19/", "XXSXup20/", "XXYWup21/", "XXYYup22/", "GZWLJup23/"};

// Caps the answer: it is one short line, anything longer is not ours.
constexpr qint64 kMaxAnswerBytes = 4096;

// The program's version as the prompts show it ("1.20") and as a number (1.2).
QString versionText() { return QStringLiteral("%1.%2").arg(AppMajor).arg(AppMinor); }

} // namespace

void Formmain::WireUpdate()
{
    OpenUpdatePage = [](const QString& address) { return os::openDocument(address); };
    WireActions({
        {MUPtkrj, &Formmain::MUPtkrj_Click},         {MUPTKSJ, &Formmain::MUPTKSJ_Click},
        {MUPtkrjInfo, &Formmain::MUPtkrjInfo_Click}, {MUPTKSJinfo, &Formmain::MUPTKSJinfo_Click},
        {Mabout, &Formmain::Mabout_Click},
    });
}

void Formmain::FindUp()
{
    if (m_updateAsked || (LatestVersion > 0 && LatestBankDate > 0))
        return;
    m_updateAsked = true;
    const QUrl url(loadUpdateSettings().checkUrl, QUrl::StrictMode);
    if (url.isEmpty() || !url.isValid() || url.isRelative())
        return;

    auto* net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = net->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxAnswerBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, net] {
        reply->deleteLater();
        net->deleteLater();
        // No network, no server, an error page: the run goes on without an answer.
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QString answer = QString::fromUtf8(reply->read(kMaxAnswerBytes)).trimmed();
        ShockwaveFlash1_FSCommand(QStringLiteral("act"), answer);
    });
}

void Formmain::ShockwaveFlash1_FSCommand(const QString& command, const QString& args)
{
    if (command != QStringLiteral("act") || args.isEmpty())
        return;
    // One set of prompts at a time; an answer arriving meanwhile is dropped.
    if (m_updatePrompting)
        return;
    const QStringList fields = args.split(QLatin1Char('|'));
    if (fields.size() < 2)
        return;
    m_updatePrompting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_updatePrompting};

    ErrorScope::run(QStringLiteral("Private Sub ShockwaveFlash1_FSCommand(ByVal command As String, ByVal args As String)")
                        + kUnit,
                    [&](ErrorScope& s) {
        s.step([&] {
            LatestVersion = db::val(fields[0]);
            LatestBankDate = db::val(fields[1]);
        });
        s.step([&] {
            if (LatestVersion <= db::val(versionText()))
                return;
            const QString text = QStringLiteral("软件发现新版本： V  ") + NumText(LatestVersion)
                                 + QStringLiteral("\n当前软件版本为： V  ") + versionText()
                                 + QStringLiteral("\n\n是否打开网页下载升级包，进行升级？\n\n"
                                                  "（升级软件时先关闭软件，用新版文件替换原文件完成软件升级）");
            if (ui::MsgBox(text, ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("软件升级")) == Answer::Yes)
                MUPtkrj_Click();
        });
        s.step([&] {
            // The answer may come while no bank is open: there is no bank to compare then.
            if (!m_bank.DBCn.isOpen())
                return;
            db::Recordset rs;
            rs.open(m_bank.DBCn, QStringLiteral("select sjbbz from 升级 order by sjbbz DESC"));
            const bool never = rs.eof();
            const QString newest = never ? QString() : rs.value(0).toString();
            rs.close();
            const QString latest = QStringLiteral("题库最新更新时间： ") + NumText(LatestBankDate);
            QString prompt;
            if (never) {
                prompt = latest + QStringLiteral("\n当前题库还没有升级过。");
            } else {
                // The package id starts with its date; an id without digits counts as no date.
                QString dateText;
                double bankDate = 0;
                const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
                const auto digit = std::find_if(newest.begin(), newest.end(), isDigit);
                if (digit != newest.end()) {
                    bankDate = db::val(newest.mid(int(digit - newest.begin()), 8));
                    dateText = NumText(bankDate);
                }
                if (LatestBankDate <= bankDate)
                    return;
                prompt = latest + QStringLiteral("\n当前题库最后更新时间：") + dateText;
            }
            prompt += QStringLiteral("\n\n是否升级？");
            if (ui::MsgBox(prompt, ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("题库升级")) == Answer::Yes)
                MUPTKSJ_Click();
        });
    });
}

QString Formmain::GetUpFolder(const QString& code)
{
    // An empty code would match the first row.
    if (code.isEmpty())
        return {};
    QStringList table;
    table.reserve(kFolderSlots);
    table << loadUpdateSettings().downloadBase;
    for (const char* row : kFolders)
        table << QString::fromLatin1(row);
    if (const std::optional<QStringList> lines = os::readTextLines(SysPath(QStringLiteral("up.dat")))) {
        // Lines past the table's end have no slot and are ignored.
        for (int k = 0; k < lines->size() && k < kFolderSlots; ++k)
            table[k] = lines->at(k);
    }
    // Without a base address a folder row is no address.
    if (table[0].trimmed().isEmpty())
        return {};
    const int n = int(code.size());
    for (int k = 1; k < kFolderSlots; ++k) {
        if (table[k].left(n).compare(code, Qt::CaseInsensitive) == 0)
            return table[0] + table[k].mid(n);
    }
    return {};
}

void Formmain::OpenUpdateAddress(const QString& address)
{
    if (address.isEmpty()) {
        ui::MsgBox(QStringLiteral("没有设置升级网址。\n\n可在 ") + SysPath(QStringLiteral("update.ini"))
                   + QStringLiteral(" 中设置。"));
        return;
    }
    if (OpenUpdatePage)
        OpenUpdatePage(address);
}

void Formmain::MUPtkrj_Click() { OpenUpdateAddress(GetUpFolder(QStringLiteral("tkrj"))); }

void Formmain::MUPTKSJ_Click()
{
    QString name;
    QString code;
    ErrorScope::run(kGetKMIDorPYProc, [&] {
        const QString bad = GetKMIDorPY(m_bank.DatCdxHead.subjectId, name, code, 2);
        if (!bad.isEmpty())
            ui::MsgBox(bad);
    });
    OpenUpdateAddress(GetUpFolder(code));
}

void Formmain::MUPtkrjInfo_Click() { OpenUpdateAddress(loadUpdateSettings().softwareInfoUrl); }

void Formmain::MUPTKSJinfo_Click() { OpenUpdateAddress(loadUpdateSettings().bankInfoUrl); }

void Formmain::Mabout_Click()
{
    frmAbout box(m_bank, this);
    box.exec();
}

} // namespace quor

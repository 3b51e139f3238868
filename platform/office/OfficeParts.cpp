/*
 * Decides from the files on disk which parts of a LibreOffice installation are absent, and words
 * the message that asks for them. One static table drives it: missingOfficeParts tests the files
 * of its entries under the given folder, and officeLacksText turns the entries it gets into one
 * sentence with their names and Debian packages. officePart finds a single entry of the same
 * table.
 */
#include "platform/office/OfficeParts.h"

#include <QFileInfo>

namespace quor::office {

const QString kOfficePythonBroken = QStringLiteral(
    "办公软件（LibreOffice）的 Python 无法启动：办公软件在运行第一个 Python 脚本时退出。请检查环境变量 "
    "PYTHONHOME，或重新安装 Debian 软件包 python3-uno 和 libreoffice-script-provider-python，然后重新启动本程序。");

const std::vector<OfficePart>& officeParts()
{
    // One file or two each part's package alone installs, which a start or a script call loads.
    static const std::vector<OfficePart> parts{
        {QStringLiteral("办公软件主程序"),
         QStringLiteral("libreoffice-core"),
         {QStringLiteral("program/soffice"), QStringLiteral("program/soffice.bin")}},
        {QStringLiteral("文字处理组件 Writer"),
         QStringLiteral("libreoffice-writer"),
         {QStringLiteral("program/libswlo.so"), QStringLiteral("program/libmswordlo.so")}},
        {QStringLiteral("电子表格组件 Calc"),
         QStringLiteral("libreoffice-calc"),
         {QStringLiteral("program/libsclo.so"), QStringLiteral("program/libscfiltlo.so")}},
        {QStringLiteral("Python 脚本支持"),
         QStringLiteral("libreoffice-script-provider-python"),
         {QStringLiteral("program/services/scriptproviderforpython.rdb"), QStringLiteral("program/pythonscript.py")}},
        {QStringLiteral("Python 与办公软件的连接"),
         QStringLiteral("python3-uno"),
         {QStringLiteral("program/services/pyuno.rdb"), QStringLiteral("program/libpyuno.so"),
          QStringLiteral("program/pythonloader.py")}},
    };
    return parts;
}

// The reference points into the static table, so it outlives the call; a package that is not in
// the table throws.
const OfficePart& officePart(const QString& package)
{
    for (const OfficePart& part : officeParts())
        if (part.package == package)
            return part;
    throw Error(QStringLiteral("未知的办公软件组件：") + package);
}

std::vector<OfficePart> missingOfficeParts(const QString& officeHome)
{
    std::vector<OfficePart> missing;
    for (const OfficePart& part : officeParts()) {
        for (const QString& file : part.files) {
            // A link whose target went counts as missing.
            if (!QFileInfo(officeHome + QLatin1Char('/') + file).isFile()) {
                // One absent file is enough: the part goes in once, and the break keeps a second
                // absent file from listing it twice.
                missing.push_back(part);
                break;
            }
        }
    }
    return missing;
}

// For Writer and Calc, %2 becomes "libreoffice-writer libreoffice-calc". An empty list still gives
// the sentence, with gaps, so test for that first.
QString officeLacksText(const std::vector<OfficePart>& missing)
{
    QStringList names, packages;
    for (const OfficePart& part : missing) {
        names << part.name;
        packages << part.package;
    }
    return QStringLiteral("办公软件（LibreOffice）缺少以下组件：%1。请安装 Debian 软件包 %2，然后重新启动本程序。")
        .arg(names.join(QStringLiteral("、")), packages.join(QLatin1Char(' ')));
}

} // namespace quor::office

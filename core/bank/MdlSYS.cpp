/*
 * Supplies stateless helpers for random names and numbers, file paths, number text, file copies,
 * window pictures and file-type registration. The random functions all draw from RandomFraction,
 * which takes two outputs of one shared engine, so every call advances the sequence the others
 * see. Path splitting rests on one private check that throws when a name has no extension. Several
 * functions write results back through their reference parameters, so a caller's folder,
 * extension, name or picture path can change. Failures mostly surface as Error with a message,
 * while file-type registration swallows them.
 */
#include "core/bank/MdlSYS.h"

#include "core/bank/ProgramState.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/os/FileAssoc.h"
#include "platform/os/Guid.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <limits>

namespace quor {

namespace {

// length letters a-z, each 'a' + int(r * 26).
QString randomName(int length)
{
    QString name;
    name.reserve(length);
    // RandomFraction stays below 1, so the offset is at most 25 and the last letter possible is
    // 'z'.
    for (int i = 0; i < length; ++i)
        name += QChar(u'a' + int(RandomFraction() * 26));
    return name;
}

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// Position of the extension's '.', or an Error when no '.' follows the last separator.
qsizetype extensionDot(const QString& path)
{
    // Without a separator lastSeparator gives -1, so a bare "a.udb" passes. In "C:/a.b/c" the dot
    // is at 4 and the last separator at 6, so the dot belongs to a folder and the call throws.
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < lastSeparator(path))
        throw Error(QStringLiteral("无效的过程调用或参数：文件名没有扩展名（%1）").arg(path));
    return dot;
}

// Removes a file, also a read-only one.
void removeFile(const QString& path)
{
    QFile file(path);
    // Windows refuses to delete a read-only file, so the owner's write permission is added to the
    // existing ones first.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    if (!file.remove())
        throw Error(QStringLiteral("无法删除文件：%1").arg(path));
}

} // namespace

std::mt19937& RandomEngine()
{
    // The static local is built once, even when threads race to the first call; later draws from
    // the engine are not synchronised. The clock value still varies the seed where random_device
    // yields a fixed sequence.
    static std::mt19937 engine([] {
        std::random_device device;
        std::seed_seq seq{device(), device(),
                          unsigned(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937(seq);
    }());
    return engine;
}

double RandomFraction()
{
    // 53 random bits over 2^53: strictly below 1.
    const quint64 a = RandomEngine()() >> 5;
    // a keeps 27 bits and b 26. Multiplying a by 2^26 makes room for b, so the sum is at most 2^53
    // - 1 and converts to double exactly.
    const quint64 b = RandomEngine()() >> 6;
    return (double(a) * 67108864.0 + double(b)) / 9007199254740992.0;
}

QString GetTmpName(QString& folder, QString& ext, int length)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!ext.startsWith(u'.'))
        ext.prepend(u'.');
    QString name = randomName(length);
    for (int n = 1; QFileInfo::exists(folder + name + ext); ++n)
        name += QString::number(n);
    return folder + name + ext;
}

QString TempFolder(const QString& root)
{
    const QString base = root.endsWith(u'/') ? root : root + u'/';
    const QString letters = randomName(6);
    QString name = letters;
    // The counter is put behind the original letters each time (abcdef1, abcdef2), whereas
    // GetTmpName lets its digits pile up.
    for (int n = 1; QFileInfo::exists(base + name); ++n)
        name = letters + QString::number(n);
    return base + name;
}

qint16 GetIntRng(double lo, double hi)
{
    // With lo 1 and hi 6, a fraction of 0.99 gives 6.94 and floor makes it 6. Floor also keeps the
    // shares equal for negative ranges, where a cast would round toward zero.
    const double x = std::floor(lo + (hi - lo + 1) * RandomFraction());
    if (x < std::numeric_limits<qint16>::min() || x > std::numeric_limits<qint16>::max())
        throw Error(QStringLiteral("溢出：随机数 %1 超出整数范围").arg(NumText(x)));
    return qint16(x);
}

double GetSJS(double lo, double hi)
{
    // With 1 and 6 the sum runs from 1 to just under 7. Values from 6.5 up round to 7 and are cut
    // to 6, so hi comes up more often than the inner numbers. The lower clamp runs last, so lo is
    // returned when hi is below lo.
    double x = std::nearbyint(lo + (hi - lo + 1) * RandomFraction());
    if (x > hi)
        x = hi;
    if (x < lo)
        x = lo;
    return x;
}

QString NumText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also -0
    return QString::number(value, 'g', 15);
}

qint32 DblToByte(const QVariant& value, int maxLen)
{
    double x = value.typeId() == QMetaType::QString ? db::val(value.toString()) : value.toDouble();
    // 123456 with maxLen 3 has six characters; its root rounds to 351, which fits, and 351 % 256
    // gives 95. A sign or decimal point counts as a character too.
    while (NumText(x).size() > maxLen) {
        if (x < 0)
            throw Error(QStringLiteral("无效的过程调用或参数：负数不能开平方（%1）").arg(NumText(x)));
        x = std::nearbyint(std::sqrt(x));
    }
    // Still needed for a value that never entered the loop: 10.5 becomes 10, half to even. The
    // range check precedes the cast because converting an out-of-range double is undefined.
    const double whole = std::nearbyint(x);
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("溢出：%1 超出长整数范围").arg(NumText(whole)));
    return qint32(whole) % 256;
}

QString QuanJiaoToBanJiao(QString& text)
{
    for (QChar& c : text) {
        if (c >= QChar(u'Ａ') && c <= QChar(u'Ｄ'))
            c = QChar(u'A' + (c.unicode() - u'Ａ'));
    }
    return text;
}

QString GetWJM(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    // For "D:/bank/a.b.udb" start is 8 and dot is 11, giving "a.b": only the last extension is
    // dropped.
    const qsizetype start = lastSeparator(path) + 1;
    return path.mid(start, dot - start);
}

void GetExet(const QString& path, QString& base, QString& ext)
{
    const qsizetype dot = extensionDot(path);
    // ext is taken before base is written, so path and base may be the same string; path and ext
    // may not.
    ext = path.mid(dot + 1).toLower();
    base = path.left(dot);
}

QString WithFilterExtension(const QString& path, const QString& filter)
{
    if (path.isEmpty())
        return path;
    QStringList extensions;
    const QStringList parts = filter.split(u'|');
    // Splitting at '|' alternates descriptions and pattern lists, so the patterns sit at the odd
    // indexes.
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(u';', Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            // Only a plain "*.udb" form yields a usable extension; a second '*' or a '?' cannot be
            // appended to a name.
            if (p.startsWith(QStringLiteral("*.")) && p.indexOf(u'*', 1) < 0 && !p.contains(u'?'))
                extensions << p.mid(1); // ".udb"
        }
    for (const QString& e : extensions)
        if (path.endsWith(e, Qt::CaseInsensitive))
            return path;
    return extensions.isEmpty() ? path : path + extensions.first();
}

QString GetJGtxt(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? QString() : text.left(nul + 1);
}

QString GetGUID()
{
    return os::newGuid();
}

MakeResResult MakeRes(QString& name, const QString& target, const std::function<bool()>& mayReplace)
{
    name = AppPath(name);
    if (QFileInfo::exists(target)) {
        if (!mayReplace())
            return MakeResResult::Kept;
        // QFile::copy never overwrites, so the old target has to go before the copy.
        removeFile(target);
    }
    if (!QFileInfo(name).isFile())
        return MakeResResult::Missing;
    if (!QFile::copy(name, target))
        throw Error(QStringLiteral("无法复制文件：%1 到 %2").arg(name, target));
    return MakeResResult::Made;
}

void LoadBjPic(QString& file, QWidget* form)
{
    if (!form)
        return;
    const QString formName = form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                                           : form->objectName();
    if (file.isEmpty())
        file = os::resolveNoCase(PicDir, formName + QStringLiteral(".JPG"));
    if (!QFileInfo(file).isFile())
        return;
    // Drawn once at the top left, as the window's picture, not tiled.
    const QString selector = form->objectName().isEmpty() ? formName : u'#' + formName;
    // A plain QWidget subclass does not paint a style-sheet background without this attribute.
    form->setAttribute(Qt::WA_StyledBackground, true);
    // The rule is appended, so the form's existing styles stay, and its selector keeps the picture
    // from being applied to every child widget.
    form->setStyleSheet(form->styleSheet()
                        + QStringLiteral("\n%1 { background-image: url(\"%2\"); background-repeat: no-repeat; "
                                         "background-position: top left; }")
                              .arg(selector, QString(file).replace(u'"', QStringLiteral("\\\""))));
}

void MkRegFile(const QString& ext, const QString& typeName, const QString& description, const QString& icon,
               const QString& command)
{
    try {
        // The command is "program %1" as the start-up writes it; the document's path comes last.
        QString line = command;
        line.remove(QChar(0));
        // splitCommand honours double quotes, so a quoted program path with spaces stays one word.
        // The trailing "%1" is then dropped, leaving the first word as the program and the rest as
        // its arguments.
        QStringList words = QProcess::splitCommand(line);
        if (words.isEmpty())
            return;
        if (words.last() == QStringLiteral("%1"))
            words.removeLast();
        os::FileType type;
        type.extension = ext;
        type.typeName = typeName;
        type.description = description;
        type.iconPath = icon;
        type.program = words.takeFirst();
        type.arguments = words;
        os::registerFileType(type);
    } catch (...) {
        // Registration is a convenience: the program works without it.
    }
}

} // namespace quor

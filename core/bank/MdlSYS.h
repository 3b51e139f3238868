#pragma once
// Small system helpers used by windows all over the programs: temporary names, random numbers,
// file-name pieces, template copies, window pictures, GUID text, file-type registration and a few
// text conversions. None keeps state between calls. The file and folder dialogs: CommonDialog.h.
#include <QString>
#include <functional>
#include <QVariant>
#include <QtGlobal>

#include <random>

class QWidget;

namespace quor {

// The program's one random generator, seeded once at first use.
std::mt19937& RandomEngine();
// A uniform number in [0, 1) from RandomEngine (53 random bits; never 1).
double RandomFraction();

// A full path in folder of a file that does not exist yet: length random letters a-z and ext.
// folder gets a trailing '/' and ext a leading '.' when missing (written back). While the name is
// taken the next counter value is appended to the letters (abcdef, abcdef1, abcdef12, ...).
// Nothing is created.
QString GetTmpName(QString& folder, QString& ext, int length);

// root + "/" + six random letters (then 1, 2, ... while taken) of a folder that does not exist yet;
// the folder is not created.
QString TempFolder(const QString& root);

// Operations that can fail throw quor::Error; the window that calls them shows it.

// A random whole number from lo to hi inclusive; an error when it does not fit 16 bits.
qint16 GetIntRng(double lo, double hi);
// lo + (hi - lo + 1) * r rounded half to even, kept within lo..hi (lo comes half as often).
double GetSJS(double lo, double hi);

// value (a number or the number its text starts with) reduced by rounded square roots until its
// decimal text has at most maxLen characters, rounded, modulo 256. An error for a negative value
// whose text is too long.
qint32 DblToByte(const QVariant& value, int maxLen);

// The decimal text of a number as the programs write it: plain digits for whole numbers, the
// fraction only when there is one (900, 10.5); 15 significant digits.
QString NumText(double value);

// Ａ, Ｂ, Ｃ, Ｄ to A, B, C, D in place; returns the result.
QString QuanJiaoToBanJiao(QString& text);

// The file name of path without folder and extension. An error when no '.' follows the last
// separator ('/' or '\').
QString GetWJM(const QString& path);
// base := path up to its last '.', ext := what follows it, lower-cased. An error when no '.'
// follows the last separator.
void GetExet(const QString& path, QString& base, QString& ext);
// path with the first extension of filter ("资源文件|*.udb", the dialogs' form) added, unless it already
// ends in one of the filter's extensions (any case). A dot inside the name ("题库v1.2") is no
// extension of the filter; an empty path and a filter of "*.*" leave path as it is.
QString WithFilterExtension(const QString& path, const QString& filter);

// text up to and including its first NUL character; empty when it has none.
QString GetJGtxt(const QString& text);

// A new GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, upper-case digits).
QString GetGUID();

// Copies the program-data file name (made AppDir + name, written back) to target. An existing target
// is replaced only when mayReplace (the caller's question, kMakeResReplace) says yes; Kept otherwise.
// Missing when the data file is not there: the caller shows kMakeResMissing + name (a critical box).
// A file that cannot be removed or copied throws.
enum class MakeResResult { Made, Kept, Missing };
MakeResResult MakeRes(QString& name, const QString& target, const std::function<bool()>& mayReplace);
inline const QString kMakeResReplace = QStringLiteral("同名文件已存在，是否覆盖？");
inline const QString kMakeResReplaceTitle = QStringLiteral("覆盖提示");
inline const QString kMakeResMissing = QStringLiteral("系统文件丢失，丢失文件为：");

// Gives form its background picture; an empty file means PicDir + the form's name + ".JPG"
// (written back; found without regard to case). A missing picture leaves the form unchanged.
void LoadBjPic(QString& file, QWidget* form);

// Associates the file type ext with typeName, description, icon and open command for the user's
// desktop; failures are skipped silently.
void MkRegFile(const QString& ext, const QString& typeName, const QString& description, const QString& icon,
               const QString& command);

} // namespace quor

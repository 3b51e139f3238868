#pragma once
// Program-wide state that every window reads: the program's folders, its title, the bank-file
// filter and the fixed tables of school stages, subjects and big-question numerals.
// Folders always end in '/'.
#include <QString>
#include <QStringList>
#include <array>

namespace quor {

// Read-only program data (templates, help, icons, pictures); found relative to the executable.
inline QString AppDir;
// The writable program folder's "sys/" ($QUOR_HOME/sys/): settings, recent list, work folders.
inline QString SysDir;
// Background pictures of the windows: AppDir + "MyPic/".
inline QString PicDir;

// The program's version: major and minor number, shown as "V1.20".
inline constexpr int AppMajor = 1;
inline constexpr int AppMinor = 20;

// Caption of the bank program's windows and default title of its message boxes.
inline QString AppTitle = QStringLiteral("quorbank");
// Filter of the open-bank and new-bank file dialogs, in the "description|patterns" form.
inline QString TDBFilter = QStringLiteral("quorbank文件|*.TDB;*.MDB");

// School stages by index 1..3 (xx 小学, cz 初中, gz 高中). The subject-code conversion refills
// these tables at each call, leaving element 0 empty.
inline std::array<QString, 4> StageCodes{QString(), QStringLiteral("xx"), QStringLiteral("cz"), QStringLiteral("gz")};
inline std::array<QString, 4> StageNames{QString(), QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中")};
// Subjects by index 1..9; element 0 holds the old-system physics entry until the first conversion.
inline std::array<QString, 10> SubjectCodes{QStringLiteral("wlj"), QStringLiteral("yw"), QStringLiteral("sx"),
                                            QStringLiteral("yy"),  QStringLiteral("wl"), QStringLiteral("hx"),
                                            QStringLiteral("sw"),  QStringLiteral("ls"), QStringLiteral("dl"),
                                            QStringLiteral("zz")};
inline std::array<QString, 10> SubjectNames{QStringLiteral("物理旧体系"), QStringLiteral("语文"), QStringLiteral("数学"),
                                            QStringLiteral("英语"),       QStringLiteral("物理"), QStringLiteral("化学"),
                                            QStringLiteral("生物"),       QStringLiteral("历史"), QStringLiteral("地理"),
                                            QStringLiteral("政治")};

// Big-question numerals of papers; element 0 is the Latin capital letter O in all three tables.
inline const std::array<QString, 13> ChineseNumerals{
    QStringLiteral("O"),  QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
    QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
    QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
inline const std::array<QString, 13> RomanNumerals{
    QStringLiteral("O"),      QStringLiteral("\u2160"), QStringLiteral("\u2161"), QStringLiteral("\u2162"),
    QStringLiteral("\u2163"), QStringLiteral("\u2164"), QStringLiteral("\u2165"), QStringLiteral("\u2166"),
    QStringLiteral("\u2167"), QStringLiteral("\u2168"), QStringLiteral("\u2169"), QStringLiteral("\u216A"),
    QStringLiteral("\u216B")};
inline const std::array<QString, 4> NumberSeparators{QStringLiteral("O"), QStringLiteral("."), QStringLiteral("、"),
                                                     QStringLiteral("()")};

// Sets AppDir, SysDir and PicDir from the platform's folders. Creates nothing; the start-up
// makes the folders. Safe to call again (tests do, after changing $QUOR_HOME).
void InitProgramPaths();

// Every spelling of the sys folder there is, SysDir (the one holding the teacher's settings, or else
// findNoCase's) first: a folder copied from a case-blind system beside one an earlier build made.
QStringList SysFolders();
// A file or folder of the program by the name the program gives it (under SysDir, under AppDir; "a/b" for
// one further down), found whatever the case of its name on disk: the program's folders come from
// systems where case does not count. SysPath looks in every spelling of the sys folder (SysFolders)
// in turn. The name as given under SysDir (AppDir) when nothing matches, to make it.
QString SysPath(const QString& name);
QString AppPath(const QString& name);

// The folder of the paper templates under SysDir: the start-up makes it (unless some spelling of it is
// there), 试卷格式 lists it, paper generation reads it.
inline const QString kTemplateFolder = QStringLiteral("Template");

// Every spelling of the template folder under every spelling of the sys folder, each in findNoCase's
// order (the exact one first when it holds something): an earlier version made "Template" beside the
// teacher's "template", or "sys" beside the teacher's "SYS", and the templates of all are the teacher's.
QStringList TemplateFolders();
// The template file a paper format names, whatever its case, from the first of TemplateFolders holding
// it; SysPath's when none does.
QString TemplatePath(const QString& name);

} // namespace quor

#pragma once
// A new bank built whole in a work folder beside its target and put in place through BankReplace:
// the template database, its name and a new GUID in tkbz, four new content-store files, and the
// chapters, knowledge points and lists of an information workbook, all in one transaction.
#include "core/bank/OpenBank.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quor {

// What an information workbook holds, as text ("'" already replaced by "′").
struct BankWorkbook {
    QList<QStringList> chapters;               // 教材版本, 章, 节
    QStringList points;                        // 知识点
    QList<QPair<QString, QStringList>> lists;  // lookup table, its entries
};

// The six lookup tables a workbook's sheet "其它" may name.
const QStringList& LookupTables();

// The subject id of the stage and subject positions (-1: none chosen), as the two positions' decimal
// texts one after the other read as a leading number (-1 gives 0), plus 30 for the old system. Below
// 0 (a subject without a stage) or above 255 there is none: nullopt.
std::optional<int> NewBankSubjectId(int stage, int subject, bool oldSystem);

// Reads the first three sheets that exist of the workbook (office::SheetDoc, closed after reading).
// A row-1 cell of "其它" naming no lookup table throws quor::Error with kBadListTable's text.
BankWorkbook ReadBankWorkbook(const QString& path);
QString BadListTableText(int column, const QString& name);

inline const QString kNoBankPath = QStringLiteral("请选择题库的保存位置！");
inline const QString kNoStage = QStringLiteral("请选择学段！");
inline const QString kOtherBankFolder =
    QStringLiteral("该文件夹中已有另一个题库的内容文件，请为新题库选择一个空文件夹！");
inline const QString kNewBankDone = QStringLiteral("新建题库完成！");
inline const QString kBankPathIsFolder = QStringLiteral("保存位置是一个文件夹，请在文件夹后输入题库文件的名称！");
inline const QString kNoBankFolder = QStringLiteral("保存位置所在的文件夹不存在，请重新选择保存位置！");

// The bank file of a typed path: ".TDB" is added to a name that does not end in a bank extension,
// also to one with a dot ("题库v1.2"); an existing folder stays as typed, for the refusal to name it.
QString NewBankPath(const QString& typed);

// The refusal of a target before anything is asked or written: an empty path, a folder, a file in a
// folder that does not exist, or a folder holding content files but not the target file, or another
// bank file (".TDB"/".MDB"). Empty when it may go on.
QString NewBankRefusal(const QString& path);
// True when the target or a content file exists: the replace question comes first.
bool NewBankReplaces(const QString& path);

struct NewBankRequest {
    QString path;      // the bank file
    QString name;      // tkbz row 2
    int subjectId = 0; // 0 to 255
    std::optional<BankWorkbook> workbook;
};

// Builds the bank from the template file (MYTK.dll) and puts it in place. releaseBank is called
// just before the swap when the target is the bank open in this program. Throws quor::Error; the
// target folder is then as it was.
void BuildNewBank(OpenBank& bank, const NewBankRequest& request, const QString& templatePath,
                  const std::function<void()>& releaseBank);

} // namespace quor

#pragma once
// Assembly schemes: the condition cells of every slot kept under a name in 自动组卷设置, one row per
// slot with its slot number in 序号. A scheme is never overwritten here.
#include "assembly/AutoCondition.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace quor {

struct OpenBank;

inline const QString kSchemePromptEntry = QStringLiteral("请选择组卷方案");
inline const QString kSchemeBoxText = QStringLiteral("选择组卷方案");
inline const QString kSchemeNameTaken = QStringLiteral("当前设置名已存在！,请输入新的设置名！");
inline const QString kSchemeSavedPrefix = QStringLiteral("成功保存  自动组卷方案： ");
inline const QString kSchemePromptCaption = QStringLiteral("保存方案");
inline const QString kSchemePromptLabel = QStringLiteral("输入方案名称 (回车确认)");
inline const QString kCommand1Proc = QStringLiteral("Private Sub Command1_Click/FormZDZJ");
inline const QString kCombo1Proc = QStringLiteral("Private Sub Combo1_Click/FormZDZJ");
inline const QString kShowSaveZJSZProc = QStringLiteral("Sub ShowSaveZJSZ/FormZDZJ");

// The scheme list's entries: the prompt entry, then the distinct names in pinyin order.
QStringList SchemeListEntries(OpenBank& bank);
// True also for the list's own texts (kSchemePromptEntry, kSchemeBoxText): no scheme takes them.
bool SchemeExists(OpenBank& bank, const QString& name);
// The scheme's rows by 序号 (then 编号), each the five cells; a Null cell is empty. The prompt
// entry and an unknown name give no rows.
std::vector<SlotCells> LoadScheme(OpenBank& bank, const QString& name);
// Writes one row per slot, 序号 1..n, in one transaction. Throws when the name is taken (or is one
// of the list's own texts).
void SaveScheme(OpenBank& bank, const QString& name, const std::vector<SlotCells>& slotCells);

// The save command without its window. prompt asks for a name (nullopt: closed without Enter);
// taken is told kSchemeNameTaken each time the name exists or is one of the list's own texts, and
// the prompt comes back. Returns the
// name saved under, or nullopt when the prompt was closed (nothing saved).
std::optional<QString> SaveSchemeByPrompt(OpenBank& bank, const std::vector<SlotCells>& slotCells,
                                          const std::function<std::optional<QString>()>& prompt,
                                          const std::function<void(const QString&)>& taken);
// The text shown after a save: kSchemeSavedPrefix, two line breaks, the name.
QString SchemeSavedText(const QString& name);

} // namespace quor

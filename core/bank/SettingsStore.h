#pragma once
// The display and output settings of the bank program: 42 entries of two values each, kept in
// SysDir + "设置.cfg", and the ORDER BY clause of the question list built from entry 41.
#include "core/bank/StepRunner.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace quor {

struct OpenBank;

// One settings entry. Each value is empty, a number (double) or a text.
struct SettingPair {
    QVariant value1;
    QVariant value2;
};

// A settings value as text (numbers in their plain decimal form) and as a number (the number its
// text starts with, 0 when none).
QString SettingText(const QVariant& value);
double SettingNumber(const QVariant& value);
// A value read as a whole number (rounded): a number, or a text that is a decimal number and nothing
// else ("12", " 3.5 "). nullopt for other texts, the empty value and numbers beyond 32 bits.
std::optional<qint32> SettingWholeNumber(const QVariant& value);

// Named entries; 0 to 28 are the question list's columns (TimuColumn: value1 "是" shows column i,
// value2 its width in twips).
enum SettingIndex {
    cHangGao = 29,          // row height (twips) / word wrap 1 or 0
    cZiHao = 30,            // font size (points) / font name
    cZiDongSuoFang = 31,    // preview zoomed to fit 1 or 0
    cXianShiDaAn = 32,      // preview shows the answer 1 or 0 / Word menu bar box
    cMeiYeTiShu = 33,       // questions per page
    cChaRuTiHao = 34,       // numbering of inserted questions / "start,fallback"
    cTiMuDanAnPaiBan = 35,  // layout of inserted questions and answers
    cChaRuTiMuXinXi = 36,   // information line 1 or 0 / "choice,f1,f2,f3,f4"
    cDaoChuFanWei = 37,     // export range
    cChaRuTiHaoDC = 38,     // numbering of exported questions
    cTiMuDanAnPaiBanDC = 39,
    cChaRuTiMuXinXiDC = 40,
    cSouSuoPaiXu = 41,      // four sort keys "6,-1,-1,-1" / four directions "0,-1,-1,-1"
};
inline constexpr int SettingCount = 42;

// The settings of the run; empty values until the first load.
extern std::array<SettingPair, SettingCount> DFTSet;

// Full path of the settings file: SysDir + "设置.cfg".
QString SettingsFilePath();

// Writes all 42 entries to the settings file, replacing it; throws when it cannot (the window's
// error box names kSaveSetProc).
void SaveSet();
inline const QString kSaveSetProc = QStringLiteral("Public Sub SaveSet/MdlSYS");

// Reads the settings file into DFTSet. A missing file (a first start) gives the defaults, saved,
// without a message. A file that cannot be read or is damaged: keeps the file aside (renamed
// "设置.cfg.bad…"), loads and saves the defaults, and returns the message that says why (empty
// otherwise) for the window to show. The defaults' save runs through `save`.
QString LoadSetFile(const StepRunner& save = RunStep);

// Sets every entry to its default and saves the file through `save`.
void DftSetInit(const StepRunner& save = RunStep);

// The default of one entry (0 to 41), as DftSetInit stores it.
SettingPair DefaultSetting(int index);

// Rebuilds bank.OrderBySQL from entry 41 with the bank's field names (FieldNames). A direction
// above 1, a key beyond the field list or fewer than four parts throw and leave OrderBySQL unchanged
// (the window's error box names kGetOrderByProc).
void GetOrderBy(OpenBank& bank);
inline const QString kGetOrderByProc = QStringLiteral("Public Sub GetOrderBy/MdlSYS");

} // namespace quor

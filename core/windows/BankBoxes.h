#pragma once
// Bank operations as a window runs them: the data half's steps under the common error box (是 runs a
// step again, 否 skips it, 取消 leaves), its messages shown.
#include "core/bank/BankOpening.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MDLWord.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/StepRunner.h"

#include <QStringList>

namespace quor {

struct OpenBank;
struct OpenPaper;

// TestTk's opening (OpenBankWithStore) with the user: OpenDB's steps under the error box
// kOpenDBProc (是 runs a step again, 否 skips it, 取消 leaves), the opening's own steps under
// kTestTkProc, and a refusal's message shown. A lock of another computer or an unreadable one is
// shown (who, since when) with the question whether to take it over: 是 takes it over and opens, 否
// leaves without another box. A bank whose folder holds other bank files is told of them in an
// information box (SharedFolderNotice) once per opening: not when the bank open already is opened
// again. True when the bank is open and loaded; false silently while BankOpen is false.
bool OpenBankInBoxes(OpenBank& bank);
QString SharedFolderNotice(const QStringList& otherBanks);

// OpenDB the same way: its steps under kOpenDBProc, the take-over question, its refusal shown.
bool OpenDBInBoxes(OpenBank& bank);

// GetDoc with its steps under the error box kGetDocProc; false also when a step was skipped or the
// fetch cancelled.
bool GetDocInBox(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder);

// DuQuShiJuan with its reads under the error box kDuQuShiJuanProc, then a box for each question of
// the paper that is gone from the bank.
void DuQuShiJuanInBox(OpenBank& bank, OpenPaper& paper, const QString& name);

// A settings save under its own error box kSaveSetProc (a StepRunner for DftSetInit and LoadSetFile);
// false when it was cancelled.
bool SaveSetStepInBox(const std::function<void()>& save);
// SaveSet under kSaveSetProc.
bool SaveSetInBox();
// DftSetInit with its save under kSaveSetProc.
void DftSetInitInBox();
// LoadSetFile with its save under kSaveSetProc, and the message on a damaged file shown.
void LoadSetFileInBoxes();
// MakeDocInPic with showing the document under the error box kMakeDocInPicProc.
void MakeDocInPicInBox(const office::WordDoc& doc, office::DocPane*& hwnd, QWidget* pic);
// GetOrderBy under the error box kGetOrderByProc.
void GetOrderByInBox(OpenBank& bank);

} // namespace quor

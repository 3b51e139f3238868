#pragma once
// The opening of a bank with its content store, one sequence for every caller, each step standing on
// the one before: the folder's cut-off replacement settled; OpenDB, with the store's heads read
// before it writes anything; the store's heads in use; the store's journal replayed (StoreJournal.h),
// before anything reads or stores a document.
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/StepRunner.h"

#include <QString>
#include <functional>

namespace quor {

struct BankOpening {
    // Runs the opening's own steps (the folder settled, the store taken up): false ends the opening.
    StepRunner step;
    // OpenDB as the caller runs it, given the store's check (OpenDB's checkStore).
    std::function<BankOpenResult(const StoreCheck& checkStore)> openDB;
};

// Opens the bank named by DBPath (BankOpen must be set) in that sequence. Not opened, with the
// message for the caller to show, when the bank or its content store cannot be used; not opened
// and no message while BankOpen is false or a step did not go through. A journal the index files
// refuse does not stop the opening: its records are read from memory until they are written.
BankOpenResult OpenBankWithStore(OpenBank& bank, const BankOpening& how);

// OpenBankWithStore with every step run once and its failure thrown. A window opens a bank through
// OpenBankInBoxes (BankBoxes.h), which runs the steps in their error boxes.
BankOpenResult TestTk(OpenBank& bank);
inline const QString kTestTkProc = QStringLiteral("Public Function TestTk() As Boolean/MdlTK");

} // namespace quor

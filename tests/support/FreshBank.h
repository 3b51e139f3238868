#pragma once
// The fixture of a test that opens a bank: a fresh copy of the template with its content-store files
// (FixtureStoreBank), and the program's open bank emptied (closeBank) when it comes and when it goes.
// Header-only: the test support library does not link the core.
#include "FixtureStore.h"
#include "FreshProgram.h"
#include "ProgramBank.h"

#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"

namespace quor::test {

class FreshBank : public FixtureStoreBank {
public:
    explicit FreshBank(const StoreFilesShape& files = {}) : FixtureStoreBank(files) { closeBank(bank); }
    explicit FreshBank(DatabaseOnly only) : FixtureStoreBank(only) { closeBank(bank); }

    // Opens the copy with OpenDB alone, as code that needs no content store does; true when DBCn is
    // on it. open() opens it as a window does.
    bool openDB()
    {
        bank.DBPath = path();
        return OpenDB(bank).opened;
    }

    // The program's open bank.
    OpenBank& bank = ProgramBank();
};

} // namespace quor::test

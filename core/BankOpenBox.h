#pragma once
// Opening a bank as a window does it: the data half's steps under the common error box, a refusal
// in a message box.
#include "core/ContentStore.h"

namespace quor {

// TestTk with the user: OpenDB's steps under the error box kOpenDBProc (是 runs a step again, 否
// skips it, 取消 leaves), the store files' loading under kTestTkProc, and a refusal's message
// shown. True when the bank is open and loaded; false silently while BankOpen is false.
bool OpenBankInBoxes();

// OpenDB the same way: its steps under kOpenDBProc, its refusal shown.
bool OpenDBInBoxes();

} // namespace quor

/*
 * Runs OpenDB with the error scope's step function as its step runner, then reduces the
 * BankOpenResult to a bool after showing any message.
 */
#include "core/BankOpenBox.h"

#include "core/BankState.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

namespace quor {

using ui::ErrorScope;

namespace {

BankOpenResult openDB()
{
    BankOpenResult r;
    ErrorScope::run(kOpenDBProc, [&](ErrorScope& s) {
        r = OpenDB([&s](const std::function<void()>& step) { return s.step(step); });
    });
    return r;
}

bool shown(const BankOpenResult& r)
{
    if (!r.message.isEmpty())
        ui::MsgBox(r.message);
    return r.opened;
}

} // namespace

bool OpenDBInBoxes()
{
    return shown(openDB());
}

bool OpenBankInBoxes()
{
    if (!BankOpen)
        return false;
    BankOpenResult r = openDB();
    if (r.opened) {
        // Cleared before loading: if LoadStoreHeads throws, the assignments below are skipped and
        // the result stays false.
        r.opened = false;
        ErrorScope::run(kTestTkProc, [&] {
            r.message = LoadStoreHeads();
            r.opened = r.message.isEmpty();
        });
    }
    return shown(r);
}

} // namespace quor

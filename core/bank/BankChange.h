#pragma once
// Windows that keep rows of the open bank (listings, fetched documents) forget them when another bank
// is opened: OpenDB calls every registered callback after DBCn has moved to the new bank.
#include <functional>

namespace quor {

// Registers f; the returned number removes it again. Callbacks run in registration order.
int AddBankOpenedCallback(std::function<void()> f);
void RemoveBankOpenedCallback(int id);
// Runs the callbacks; OpenDB calls it after it opened a bank.
void NotifyBankOpened();

} // namespace quor

/*
 * Keeps one program-wide list of callbacks, each paired with a number that is never handed out
 * again, so an old number cannot remove a later callback.
 */
#include "core/bank/BankChange.h"

#include <utility>
#include <vector>

namespace quor {

namespace {

struct Callbacks {
    int next = 1;
    std::vector<std::pair<int, std::function<void()>>> list;
};

Callbacks& callbacks()
{
    static Callbacks c;
    return c;
}

} // namespace

int AddBankOpenedCallback(std::function<void()> f)
{
    Callbacks& c = callbacks();
    c.list.emplace_back(c.next, std::move(f));
    return c.next++;
}

void RemoveBankOpenedCallback(int id)
{
    auto& list = callbacks().list;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

void NotifyBankOpened()
{
    // A copy: a callback may register or remove callbacks.
    const auto list = callbacks().list;
    // A callback removed during this loop still runs from the copy; one added waits for the next
    // call.
    for (const auto& entry : list)
        if (entry.second)
            entry.second();
}

} // namespace quor

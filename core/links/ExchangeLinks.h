#pragma once
// How the main window reaches the slide-set and resource-package windows. apps/quorbank fills these
// before the main window is built; an empty hook leaves its menu item disabled.
#include <functional>

namespace quor {

struct ExchangeLinks {
    // The projection centre (投影中心), modeless, made on first use.
    std::function<void()> ShowWPT;
    // The package export window (导出资源), modeless, made on first use.
    std::function<void()> ShowDaoChu;
    // The package import window (导入资源), modeless, made on first use.
    std::function<void()> ShowDaoRu;
};

// The program's one set of these hooks.
inline ExchangeLinks& exchangeLinks()
{
    static ExchangeLinks links;
    return links;
}

} // namespace quor

#pragma once
// The windows quorshow hands over to after its start-up window. apps/quorshow fills them; while one is
// empty the program ends after the start-up window.
#include <QWidget>
#include <functional>

namespace quor::show {

// The editor, shown modeless with DocPath as the start-up left it (empty, or the path after "MAKE").
inline std::function<QWidget*()> ShowEditor;
// The player, shown modeless on the document the start-up opened (DocPath, DocCn).
inline std::function<QWidget*()> ShowPlayer;

} // namespace quor::show

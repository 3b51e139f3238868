#pragma once
// 帮助: a picture of the player's control bar with the name of each button under it, and how the keys
// work once the bar has the focus.
#include "projection/BarMovie.h"

#include <QPixmap>
#include <QWidget>

namespace quor::show {

inline const QString kBarKeysNote = QStringLiteral("单击控制条后，按 ↑、↓ 键浏览题目，按空格键显示答案。");

class FormQVHelp : public QWidget {
    Q_OBJECT
public:
    // barPicture: the bar window as it looks, list included; items: the bar's items in its coordinates.
    FormQVHelp(const QPixmap& barPicture, const QList<BarMovie::Item>& items, QWidget* parent = nullptr);
};

} // namespace quor::show

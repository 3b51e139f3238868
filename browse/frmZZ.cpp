/*
 * Builds a fixed-size dialog whose one label, owned by it as a child, gets its text in the
 * constructor.
 */
#include "browse/frmZZ.h"

#include <QLabel>

namespace quor {

frmZZ::frmZZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZZ"));
    setWindowTitle(QStringLiteral("作者"));
    setFixedSize(420, 220);
    Label1 = new QLabel(this);
    Label1->setGeometry(24, 20, 372, 180);
    // The text itself breaks only between paragraphs, so wrapping has to fit it into 372 pixels.
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(QStringLiteral("quorbank 是为中小学教师编写的题库软件：收集试题、组卷、出卷和课堂投影，"
                                   "都在同一个题库里完成。\n\n"
                                   "软件由 quor 开发组设计和编写，试用、报告问题和提出建议的老师们"
                                   "帮助它一步步成形。谨向他们致谢。"));
}

} // namespace quor

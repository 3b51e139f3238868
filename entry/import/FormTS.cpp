#include "entry/import/FormTS.h"

#include <QCloseEvent>

namespace quor::entry {

FormTS::FormTS() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormTS"));
    setWindowTitle(QStringLiteral("分析结果"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setPlainText(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(420, 240);
}

FormTS& FormTS::instance()
{
    static FormTS* w = new FormTS; // lives as long as the program
    return *w;
}

void FormTS::showAbove(QWidget* below)
{
    show();
    if (below) {
        const int top = below->frameGeometry().top() - frameGeometry().height();
        move(frameGeometry().left(), top);
    }
    raise();
}

void FormTS::closeEvent(QCloseEvent* e)
{
    e->ignore();
    hide();
}

void FormTS::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Text1->setGeometry(rect());
}

} // namespace quor::entry

// The query windows' value lists, the condition boxes' events and the buttons 排序 and 退出.
#include "query/frmquer.h"

#include "core/bank/OpenBank.h"
#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/Twips.h"
#include "query/FormSouSuoPaiXu.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>

namespace quor {

namespace {
constexpr int kKeyEnter = 13;
constexpr int kListLineTwips = 240; // one 16-pixel entry
constexpr int kListMaxTwips = 2910;

// Rows whose values are the bank key and the plain question and answer texts: no list to pick from.
bool opensNoList(int row)
{
    return row == 0 || row == 7 || row == 8;
}
} // namespace

// The sections of the chapters that row 2 names (each word between blanks a chapter, matched
// exactly, in any edition), or every section when it names none; in the table's order.
void frmquer::fillSectionList()
{
    const QStringList chapters = TextCX[2]->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString sql = QStringLiteral("select 节 from 章节");
    QVariantList values;
    if (!chapters.isEmpty()) {
        // Each chapter as the tree groups it: every spelling of its case.
        QStringList conditions;
        for (const QString& c : chapters) {
            const db::Query same = db::textEquals(QStringLiteral("章"), c);
            conditions << same.sql;
            values += same.values;
        }
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" or "));
    }
    sql += QStringLiteral(" order by 编号");
    fillValueList(m_bank, List1[3], sql, values);
}

void frmquer::TextCX_MouseUp(int index)
{
    List1[CurListRow]->hide();
    CurListRow = index;
    ReloadIfBankChanged();
    if (!opensNoList(index)) {
        if (index == 3 && m_bank.DBCn.isOpen())
            ui::ErrorScope::run(procedure("Private Sub TextCX_MouseUp(Index As Integer)"), [&] { fillSectionList(); });
        QListWidget* list = List1[index];
        const QRect box = TextCX[index]->geometry();
        list->move(Frame2->x() + box.left(), Frame2->y() + box.top() + box.height());
        if (list->count() > 0)
            list->show();
        list->resize(list->width(), ui::twipsToPx(std::min((list->count() + 1) * kListLineTwips, kListMaxTwips)));
    }
    sqlCMD();
}

void frmquer::TextCX_KeyUp(int, int keyCode)
{
    sqlCMD();
    if (keyCode == kKeyEnter)
        Command1_Click();
}

// Only the question window follows every change of a row's text.
void frmquer::TextCX_Change(int)
{
    if (m_kind == Kind::Questions)
        sqlCMD();
}

void frmquer::List1_Click(int index)
{
    QListWidget* list = List1[index];
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            TextCX[index]->setText(TextCX[index]->text() + list->item(i)->text() + QLatin1Char(' '));
    }
    list->hide();
    sqlCMD();
}

void frmquer::List1_DblClick(int index)
{
    List1[index]->hide();
}

void frmquer::List1_MouseUp(int index, Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        List1[index]->hide();
}

void frmquer::Command2_Click()
{
    FormSouSuoPaiXu::showDialog(m_bank, nullptr);
}

void frmquer::Command3_Click()
{
    hide();
}

// Mouse and key releases of the condition boxes, and the right button on a value list (which
// closes the list and neither selects nor picks).
bool frmquer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) {
        const int row = int(TextCX.indexOf(qobject_cast<QLineEdit*>(watched)));
        if (row >= 0) {
            if (type == QEvent::MouseButtonRelease) {
                TextCX_MouseUp(row);
            } else {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) {
                    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
                    TextCX_KeyUp(row, enter ? kKeyEnter : key->key());
                }
            }
            return false;
        }
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            for (int k = 0; k < List1.size(); ++k) {
                if (watched == List1[k]->viewport()) {
                    if (type == QEvent::MouseButtonRelease)
                        List1_MouseUp(k, Qt::RightButton);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quor

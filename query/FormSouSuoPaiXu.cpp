/*
 * Lets the user choose up to four sort columns with a direction each, and keeps them as two
 * comma-separated lists of list positions. Form_Load fills the boxes and then applies the stored
 * lists; Command2_Click reads the boxes back into the same settings entry, so position i in both
 * lists belongs to row i. The boxes go through the ListChoice helpers, which make typed text count
 * as no choice.
 */
#include "query/FormSouSuoPaiXu.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/ErrorScope.h"
#include "query/ListChoice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor {

using ui::ErrorScope;

namespace {

constexpr int KeyColumns = TimuUserColumns; // columns 0 to 26 of the question table can be keys

// Becomes null by itself when the dialog is destroyed, so a closed dialog is never handed out
// again.
QPointer<FormSouSuoPaiXu>& openDialog()
{
    static QPointer<FormSouSuoPaiXu> dialog;
    return dialog;
}

} // namespace

const QString FormSouSuoPaiXu::NoKeyText = QStringLiteral("请选择项目");

FormSouSuoPaiXu* FormSouSuoPaiXu::showDialog(OpenBank& bank, QWidget* parent)
{
    QPointer<FormSouSuoPaiXu>& dialog = openDialog();
    // While a dialog is open, bank and parent are ignored and the existing one comes forward with
    // its unsaved choices.
    if (!dialog)
        dialog = new FormSouSuoPaiXu(bank, parent);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

FormSouSuoPaiXu* FormSouSuoPaiXu::instance() { return openDialog(); }

FormSouSuoPaiXu::FormSouSuoPaiXu(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    // Closing destroys the dialog, so the next showDialog builds a new one from the stored
    // settings.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("排序设置"));

    auto* heading = new QLabel(QStringLiteral("设置搜索结果的显示顺序"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* rows = new QGridLayout;
    const QString captions[4] = {QStringLiteral("第一关键字"), QStringLiteral("第二关键字"),
                                 QStringLiteral("第三关键字"), QStringLiteral("第四关键字")};
    for (int i = 0; i < 4; ++i) {
        Label1[i] = new QLabel(captions[i], this);
        Combo1[i] = new QComboBox(this);
        Combo2[i] = new QComboBox(this);
        // Must come before Form_Load: SetChoiceIndex writes into the edit field, which only an
        // editable box has.
        MakeChoiceList(Combo1[i]);
        MakeChoiceList(Combo2[i]);
        Combo1[i]->setMinimumWidth(180);
        Combo1[i]->setMaxVisibleItems(KeyColumns);
        rows->addWidget(Label1[i], i, 0);
        rows->addWidget(Combo1[i], i, 1);
        rows->addWidget(Combo2[i], i, 2);
    }
    rows->setColumnStretch(1, 1);

    Command1 = new QPushButton(QStringLiteral("取消"), this);
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    // Without this, Enter in a box could press a dialog button instead of just matching the typed
    // text.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto* all = new QVBoxLayout(this);
    all->addWidget(heading);
    all->addSpacing(6);
    all->addLayout(rows);
    all->addSpacing(6);
    all->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &FormSouSuoPaiXu::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FormSouSuoPaiXu::Command2_Click);

    Form_Load();
}

void FormSouSuoPaiXu::Form_Load()
{
    ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            // An entry's position equals its column number, which is what gets stored; a shorter
            // FieldNames gives a shorter list.
            for (int c = 0; c < KeyColumns && c < m_bank.FieldNames.size(); ++c)
                for (QComboBox* box : Combo1)
                    box->addItem(m_bank.FieldNames[c]);
        });
        s.step([&] {
            for (QComboBox* box : Combo2)
                box->addItems({QStringLiteral("升序"), QStringLiteral("降序")});
        });
        // Filling an empty box selects its first entry, so the keys are cleared here, before
        // stored values are applied.
        s.step([&] {
            for (int i = 0; i < 4; ++i) {
                SetChoiceIndex(Combo1[i], -1, NoKeyText);
                SetChoiceIndex(Combo2[i], 0, QString());
            }
        });
        s.step([&] {
            // For example, "3,-1,-1,-1" with "1,0,0,0" sorts by column 3 descending and leaves the
            // other three rows without a key.
            const QStringList keys = SettingText(DFTSet[cSouSuoPaiXu].value1).split(u',');
            const QStringList directions = SettingText(DFTSet[cSouSuoPaiXu].value2).split(u',');
            for (int i = 0; i < 4; ++i) {
                // Parts that are no number of 0 or more leave the row as it is.
                if (i < keys.size())
                    if (const auto k = SettingWholeNumber(keys[i]); k && *k >= 0)
                        SetChoiceIndex(Combo1[i], *k, NoKeyText);
                if (i < directions.size())
                    if (const auto d = SettingWholeNumber(directions[i]); d && *d >= 0)
                        SetChoiceIndex(Combo2[i], *d, QString());
            }
        });
    });
}

void FormSouSuoPaiXu::Command2_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub Command2_Click()") + kUnit, [&](ErrorScope& s) {
        QStringList keys, directions;
        for (int i = 0; i < 4; ++i) {
            // Typed text gives -1; a direction stored as -1 is skipped on loading and so shows as
            // 升序 again.
            keys << QString::number(ChoiceIndex(Combo1[i]));
            directions << QString::number(ChoiceIndex(Combo2[i]));
        }
        s.step([&] { DFTSet[cSouSuoPaiXu] = {keys.join(u','), directions.join(u',')}; });
        // Runs after the entry is replaced, so that the order is built from the new choices.
        s.step([&] { GetOrderByInBox(m_bank); });
        // Kept in the file at once: the order outlives the run even when nothing else saves.
        s.step([&] { SaveSetInBox(); });
    });
}

void FormSouSuoPaiXu::Command1_Click() { close(); }

} // namespace quor

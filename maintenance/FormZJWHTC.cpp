/*
 * Lets the user pick or type an edition, chapter and section, then adds or renames a chapter entry
 * in the bank. The constructor fills the lists from the node's stored values, each list restricted
 * by the values chosen above it. A list shows text but carries the stored value beside it, and
 * comboValue decides which of the two is meant when a refill or SaveEdit reads it. After a
 * successful write the owner's tree is rebuilt and the entry selected before the dialog closes.
 */
#include "maintenance/FormZJWHTC.h"

#include "core/bank/MdlSYS.h"
#include "maintenance/FormZJWH.h"
#include "platform/ui/ErrorScope.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor {

using ui::ErrorScope;

namespace {
constexpr int ValueRole = Qt::UserRole;

// A null and an empty string both read as "" through toString, so nulls are compared first: null
// equals null only.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}
} // namespace

FormZJWHTC::FormZJWHTC(OpenBank& bank, FormZJWH* owner, int editMode, const ChapterPath& node)
    : QDialog(owner), EditMode(editMode), NodeValues(node), m_owner(owner), m_bank(bank)
{
    setObjectName(QStringLiteral("FormZJWHTC"));
    setWindowTitle(QStringLiteral("修改"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    Label1_0 = new QLabel(this);
    Label1_0->setWordWrap(true);
    layout->addWidget(Label1_0);
    auto* grid = new QGridLayout;
    const QStringList captions = ChapterLevelNames();
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(captions.at(i), this), i, 0);
        Combo1[i] = new QComboBox(this);
        Combo1[i]->setEditable(true);
        // Typed text must not become a list item, so that the lists hold only values read from the
        // bank.
        Combo1[i]->setInsertPolicy(QComboBox::NoInsert);
        Combo1[i]->setMinimumWidth(260);
        grid->addWidget(Combo1[i], i, 1);
        // activated comes from the user's choice alone, so fillCombo can change the index without
        // setting off another refill.
        connect(Combo1[i], &QComboBox::activated, this, [this, i] { Combo1_Click(i); });
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("取消"), this);
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command2, &QPushButton::clicked, this, &FormZJWHTC::Command2_Click);

    QString picture;
    LoadBjPic(picture, this);
    Activated = 0;
    SetCombo();
}

// Stores each value as item data next to its text and selects the first one equal to chosen. With
// an invalid chosen, or one not found, the box ends up with no item and empty text.
void FormZJWHTC::fillCombo(int index, const QVariantList& values, const QVariant& chosen)
{
    QComboBox* box = Combo1[index];
    box->clear();
    int pick = -1;
    for (const QVariant& v : values) {
        box->addItem(v.toString(), v);
        if (pick < 0 && chosen.isValid() && sameValue(v, chosen))
            pick = box->count() - 1;
    }
    box->setCurrentIndex(pick);
    if (pick < 0)
        box->setEditText(QString());
}

void FormZJWHTC::SetCombo()
{
    // The level is the depth of the path less one, kept within 0 to 2: an empty path gives 0, a
    // path of edition and chapter gives 1.
    NodeLevel = int(qBound(qsizetype(0), NodeValues.size() - 1, qsizetype(2)));
    ErrorScope::run(QStringLiteral("Public Sub SetCombo") + kUnit, [&] {
        fillCombo(0, ChapterValues(m_bank, {}), NodeValues.value(0));
        if (NodeLevel > 0)
            fillCombo(1, ChapterValues(m_bank, {NodeValues.value(0)}), NodeValues.value(1));
        if (NodeLevel > 1)
            fillCombo(2, ChapterValues(m_bank, {NodeValues.value(0), NodeValues.value(1)}), NodeValues.value(2));
    });
    QComboBox* own = Combo1[NodeLevel];
    // A rename starts from the present text, selected so that typing replaces it. An add clears
    // only the node's own level and keeps the levels above as the place to add to.
    if (EditMode == 2) {
        own->setEditText(NodeValues.value(NodeLevel).toString());
        own->lineEdit()->selectAll();
    } else {
        own->setCurrentIndex(-1);
        own->setEditText(QString());
    }
}

bool FormZJWHTC::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

// Focus is set on the first activation only, so returning from another window leaves the cursor
// where it was. Activated also lets Combo1_Click start refilling.
void FormZJWHTC::Form_Activate()
{
    if (Activated == 0)
        Combo1[NodeLevel]->setFocus();
    Activated = 1;
}

QVariant FormZJWHTC::comboValue(int index) const
{
    const QComboBox* box = Combo1[index];
    const int i = box->currentIndex();
    // Editing the text does not change the current index. If an item is chosen and its text then
    // extended, the two differ and the typed text counts; without the comparison the old stored
    // value would be returned.
    if (i >= 0 && box->itemText(i) == box->currentText())
        return box->itemData(i, ValueRole);
    return box->currentText();
}

// A new choice refills the list one level down with nothing selected. The section list has none
// below it, so index 2 returns at once.
void FormZJWHTC::Combo1_Click(int index)
{
    if (Activated == 0 || index > 1)
        return;
    ErrorScope::run(QStringLiteral("Private Sub Combo1_Click") + kUnit, [&] {
        if (index == 0) {
            fillCombo(1, ChapterValues(m_bank, {comboValue(0)}), QVariant());
        } else {
            fillCombo(2, ChapterValues(m_bank, {comboValue(0), comboValue(1)}), QVariant());
        }
    });
}

// Writes first and touches the tree only after success.
bool FormZJWHTC::SaveEdit()
{
    bool saved = false;
    ChapterPath target;
    ErrorScope::run(QStringLiteral("Public Sub SaveEdit") + kUnit, [&](ErrorScope& s) {
        saved = s.step([&] {
            if (EditMode == 1) {
                AddChapter(m_bank, comboValue(0), comboValue(1), comboValue(2));
            } else {
                QVariantList values;
                // A rename passes values down to the node's own level: for a chapter node (level
                // 1) these are the edition and the chapter.
                for (int k = 0; k <= NodeLevel; ++k)
                    values << comboValue(k);
                RenameChapterNode(m_bank, NodeValues, values);
            }
        });
    });
    if (!saved)
        return false;
    for (int k = 0; k <= NodeLevel; ++k)
        target << comboValue(k);
    if (m_owner) {
        // The rebuild must come first, because the new values have no node in the old tree.
        m_owner->ShowTreeZJ();
        m_owner->SelNodeTxt(target);
    }
    return true;
}

void FormZJWHTC::Command2_Click()
{
    // After a failed write the dialog stays open with the entries intact.
    if (SaveEdit())
        accept();
}

} // namespace quor

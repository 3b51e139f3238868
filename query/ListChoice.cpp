#include "query/ListChoice.h"

#include <QComboBox>
#include <QLineEdit>

namespace quor {

namespace {
// Set while the box shows text that the user typed over its choice.
constexpr char kTyped[] = "quorTyped";
} // namespace

void MakeChoiceList(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box] { box->setProperty(kTyped, true); });
    // Picking from the list (or Enter on a matching text) chooses again.
    QObject::connect(box, &QComboBox::activated, box, [box] { box->setProperty(kTyped, false); });
}

int ChoiceIndex(const QComboBox* box)
{
    return box->property(kTyped).toBool() ? -1 : box->currentIndex();
}

void SetChoiceIndex(QComboBox* box, int index, const QString& noneText)
{
    box->setProperty(kTyped, false);
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        box->setEditText(box->itemText(index)); // also over typed text when the index stays
        return;
    }
    box->setCurrentIndex(-1);
    box->setEditText(noneText);
}

} // namespace quor

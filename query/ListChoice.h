#pragma once
// Editable drop-down lists whose entry positions are stored as numbers (sort keys, information
// columns): a list shows either one of its entries or a text of its own, and only a chosen entry
// counts. Typed text chooses nothing, even when it spells an entry.
#include <QString>

class QComboBox;

namespace quor {

// Makes box an editable list that keeps typed text out of its entries.
void MakeChoiceList(QComboBox* box);

// Position of the chosen entry, -1 when the list shows none or typed text.
int ChoiceIndex(const QComboBox* box);

// Chooses the entry at index; an index outside the list chooses none and shows noneText instead.
void SetChoiceIndex(QComboBox* box, int index, const QString& noneText);

} // namespace quor

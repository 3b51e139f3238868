#pragma once
// Private to platform/office: what a Writer view has selected, read the way Word's selection gives it.
#include "platform/office/DocPane.h"
#include "platform/office/UnoBridge_p.h"

#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/text/XTextTable.hpp>

namespace quor::office::uno {

// Selected text: paragraphs end in "\r", a manual line break is "\x0b", each table cell ends in "\r\x07" and
// each table row with an extra "\r\x07".
QString selectionText(const Reference<css::frame::XController>& controller);

// Tables the selection lies in or covers, in document order, each as rows of cell texts.
QList<TextGrid> selectedTables(const Reference<css::frame::XController>& controller);

// Cell texts of a table (paragraphs inside a cell separated by "\r"); rows of a merged table may be shorter.
TextGrid tableGrid(const Reference<css::text::XTextTable>& table);

} // namespace quor::office::uno

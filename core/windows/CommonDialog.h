#pragma once
// The file and folder dialogs of the programs, parented to the active window.
#include <QString>

namespace quor {

// The folder the user picks; empty when cancelled.
QString BrowseFolder(const QString& title, const QString& start);

// The file the user picks in a save (mode 1) or open (any other mode) dialog; empty when cancelled
// or when anything fails. filter has the "description|patterns|..." form ("Excel文件|*.xls;*.xlsx").
QString ShowFileDialog(const QString& filter, int mode);
// The same filter in Qt's form: "Excel文件 (*.xls *.xlsx)", entries joined by ";;"; patterns match
// without regard to case, as they did on Windows.
QString QtFileFilter(const QString& filter);

} // namespace quor

#pragma once
// The file and folder dialogs of the programs, parented to the active window: Qt's own dialog on every
// desktop, so that its texts, sizes and dates are Chinese whatever the system's locale.
#include <QString>

namespace quor {

struct FileRequest;

// The folder the user picks; empty when cancelled.
QString BrowseFolder(const QString& title, const QString& start);

// The file the user picks in a save (mode 1) or open (any other mode) dialog; empty when cancelled
// or when anything fails. filter has the "description|patterns|..." form ("Excel文件|*.xls;*.xlsx").
QString ShowFileDialog(const QString& filter, int mode);
// The dialog that request asks for; the chosen path, empty when cancelled or when anything fails.
QString ShowFileRequest(const FileRequest& request);
// The same filter in Qt's form: "Excel文件 (*.xls *.xlsx)", entries joined by ";;". The dialogs show
// only the descriptions and match the patterns without regard to case, as Windows did.
QString QtFileFilter(const QString& filter);

} // namespace quor

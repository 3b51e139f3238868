#pragma once
// The recent-bank list: SysDir + "RecentTDB.cfg", newest first, shown in menu entries.
#include <QList>
#include <QString>

class QAction;

namespace quor {

// Reads the list file (a missing file is an empty list). With newPath empty, newPath receives the first
// listed bank whose file exists, or stays empty. With a bank in newPath, it moves to the head, its
// other occurrences are dropped and the file is rewritten ("dep:" for paths inside programFolder,
// "abs:" otherwise). Then entries[i - 1] shows entry i ("i.path", tag = data() the path; a missing file
// marked "(文件不存在)" and disabled; "（无）" on the first entry for an empty list). programFolder gets
// a trailing '/' (written back). A file that cannot be read or written throws; the window's error box
// names kRecentFileProc.
void RecentFile(QString& newPath, int maxCount, QString& programFolder, const QString& listFile,
                const QList<QAction*>& entries);
inline const QString kRecentFileProc = QStringLiteral("Public Sub RecentFile/MdlRecentFile");

} // namespace quor

/*
 * Keeps a text file of bank paths and mirrors it in a set of menu actions. A call reads the list,
 * picks or promotes one path, writes the file, reads it back and fills the actions from the
 * result. Paths sit at index 1 and up; index 0 is the slot a promoted path takes just before
 * writing.
 */
#include "core/bank/RecentFile.h"

#include "platform/os/Error.h"
#include "platform/os/TextFile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace quor {

namespace {

const QString CommentLine = QStringLiteral("'两种记录方式，相对路径(相对程序目录)和全路径");

// Entries 1..n of the list file (index 0 left empty for a new bank); at most maxCount are read.
// A missing file is an empty list.
QStringList readList(const QString& listFile, int maxCount, const QString& folder)
{
    QStringList list(maxCount + 1);
    if (!QFileInfo::exists(listFile))
        return list.mid(0, 1);
    const std::optional<QStringList> lines = os::readTextLines(listFile);
    if (!lines)
        throw Error(QStringLiteral("无法读取最近打开的题库列表：%1").arg(listFile));
    int n = 0;
    for (const QString& line : *lines) {
        if (n >= maxCount)
            break;
        if (line.isEmpty() || line.startsWith(u'\''))
            continue;
        // A line with neither prefix still uses up a place and stays an empty string, which
        // writeList later drops.
        ++n;
        if (line.startsWith(QStringLiteral("abs:")))
            list[n] = line.mid(4);
        else if (line.startsWith(QStringLiteral("dep:")))
            list[n] = folder + line.mid(4);
    }
    // Trimmed so that size() - 1 is the number of entries, which showEntries relies on.
    return list.mid(0, n + 1);
}

void writeList(const QString& listFile, const QStringList& list, const QString& folder)
{
    QString text = CommentLine + QStringLiteral("\r\n");
    for (const QString& path : list) {
        if (path.isEmpty())
            continue;
        // The folder must end in '/': with "/app/", "/app/b/x" is stored as "dep:b/x", while
        // "/app2/x" stays absolute.
        if (path.startsWith(folder))
            text += QStringLiteral("dep:") + path.mid(folder.size()) + QStringLiteral("\r\n");
        else
            text += QStringLiteral("abs:") + path + QStringLiteral("\r\n");
    }
    // The bank at the head opened again (every start): the list stands as it is, with no synced rewrite.
    QFile current(listFile);
    // Compared as raw bytes, so the CRLF endings count; a file that is missing or cannot be opened
    // falls through to the write.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text.toUtf8())
        return;
    os::writeTextFile(listFile, text);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// '&' would be taken for a shortcut mark in a menu caption.
QString menuText(const QString& text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

void showEntries(const QStringList& list, int maxCount, const QList<QAction*>& entries)
{
    const int n = int(list.size()) - 1;
    for (int i = 1; i <= maxCount && i <= entries.size(); ++i) {
        QAction* entry = entries[i - 1];
        if (!entry)
            continue;
        if (n == 0) {
            if (i == 1) {
                entry->setText(QStringLiteral("（无）"));
                entry->setEnabled(false);
                entry->setVisible(true);
            } else {
                entry->setVisible(false);
            }
            continue;
        }
        if (i > n) {
            entry->setVisible(false);
            continue;
        }
        // An earlier call with a shorter list may have hidden this action.
        entry->setVisible(true);
        const QString& path = list[i];
        if (fileExists(path)) {
            entry->setText(menuText(QString::number(i) + u'.' + path));
            entry->setData(path);
            entry->setEnabled(true);
        } else {
            entry->setText(menuText(QString::number(i) + u'.' + path + QStringLiteral("(文件不存在)")));
            entry->setEnabled(false);
        }
    }
}

void recentFile(QString& newPath, int maxCount, const QString& programFolder, const QString& listFile,
                const QList<QAction*>& entries)
{
    QStringList list = readList(listFile, maxCount, programFolder);
    if (newPath.isEmpty()) {
        for (qsizetype i = 1; i < list.size(); ++i) {
            if (fileExists(list[i])) {
                newPath = list[i];
                break;
            }
        }
    }
    if (!newPath.isEmpty()) {
        list[0] = newPath;
        // Duplicates are blanked, not removed, so the indexes hold during the loop; writeList
        // skips the blanks.
        for (qsizetype i = 1; i < list.size(); ++i) {
            if (list[i] == newPath)
                list[i].clear();
        }
        writeList(listFile, list, programFolder);
        // Reading back closes the gaps, moves the head to index 1 and cuts the list to maxCount:
        // with a limit of 3, opening D over A, B, C writes four lines and shows D, A, B.
        list = readList(listFile, maxCount, programFolder);
    }
    showEntries(list, maxCount, entries);
}

} // namespace

void RecentFile(QString& newPath, int maxCount, QString& programFolder, const QString& listFile,
                const QList<QAction*>& entries)
{
    // Must come before any path is split or joined, since both readList and writeList treat the
    // folder as a plain string prefix.
    if (!programFolder.endsWith(u'/'))
        programFolder += u'/';
    recentFile(newPath, maxCount, programFolder, listFile, entries);
}

} // namespace quor

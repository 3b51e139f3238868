#include "core/windows/CommonDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace quor {

namespace {

// A pattern that matches without regard to case: "*.TDB" -> "*.[tT][dD][bB]". "*.*" meant every file.
QString noCasePattern(const QString& pattern)
{
    if (pattern == QStringLiteral("*.*"))
        return QStringLiteral("*");
    QString result;
    for (QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += u'[' + c.toLower() + c.toUpper() + u']';
        else
            result += c;
    }
    return result;
}

} // namespace

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns += noCasePattern(p.trimmed());
        entries += parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString ShowFileDialog(const QString& filter, int mode)
{
    try {
        const QString title = mode == 1   ? QStringLiteral("保存文件")
                              : mode == 2 ? QStringLiteral("打开文件")
                                          : QString();
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setNameFilter(QtFileFilter(filter));
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // The callers ask themselves before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (mode == 1) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        // Last: the dialog puts its own default caption in while its modes change.
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    } catch (...) {
        return QString();
    }
}

QString BrowseFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start,
                                             QFileDialog::ShowDirsOnly);
}

} // namespace quor

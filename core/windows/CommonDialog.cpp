#include "core/windows/CommonDialog.h"
#include "core/windows/FileChooser.h"
#include "core/bank/MdlSYS.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace quor {

namespace {

// Qt's file model writes sizes and dates in the system's locale; the dialogs write them in the
// programs' own (Chinese) one.
class LocaleFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 1 && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
            if (index.column() == 3)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns += p.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : p.trimmed();
        entries += parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString ShowFileRequest(const FileRequest& request)
{
    try {
        // The constructor takes a start that names a file as its folder and that file selected.
        QFileDialog dialog(QApplication::activeWindow(), QString(), request.start);
        // Qt's own dialog: its model matches name filters without regard to case (the file model is
        // not given QDir::CaseSensitive), and its texts follow the programs' translations.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new LocaleFileColumns(&dialog));
        // The callers ask themselves before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        switch (request.kind) {
        case FileRequest::Folder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        case FileRequest::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            break;
        case FileRequest::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        }
        if (request.kind != FileRequest::Folder) {
            dialog.setNameFilter(QtFileFilter(request.filter));
            // The filter list shows the descriptions, as the programs wrote them.
            dialog.setOption(QFileDialog::HideNameFilterDetails);
        }
        // Last: the dialog puts its own default caption in while its modes change.
        dialog.setWindowTitle(request.title);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    } catch (...) {
        return QString();
    }
}

QString ShowFileDialog(const QString& filter, int mode)
{
    const QString title = mode == 1   ? QStringLiteral("保存文件")
                          : mode == 2 ? QStringLiteral("打开文件")
                                      : QString();
    const QString chosen =
        ShowFileRequest({mode == 1 ? FileRequest::Save : FileRequest::Open, title, filter, QString()});
    return mode == 1 ? WithFilterExtension(chosen, filter) : chosen;
}

QString BrowseFolder(const QString& title, const QString& start)
{
    return ShowFileRequest({FileRequest::Folder, title, QString(), start});
}

} // namespace quor

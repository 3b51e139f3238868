// The programs' file dialogs speak Chinese (texts, sizes, dates) under a system locale that is not
// Chinese (CTest runs this program with LC_ALL=C), show a filter as the programs wrote it and still
// match any case.
#include "core/bank/ProgramState.h"
#include "core/windows/CommonDialog.h"
#include "core/windows/FileChooser.h"
#include "platform/ui/Translations.h"
#include "projection/ShowState.h"
#include "support/PrintQt.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace quor;

namespace {

// What the dialog's detail view shows: each name with its size, type and date columns.
using Rows = std::map<QString, QStringList>;

// Reads the view's model and not the disk, so the result is what passes the dialog's filter. The
// view is found by the object name Qt's own dialog gives it; without one the map is empty and the
// caller's wait runs out.
Rows shownRows(QFileDialog* dialog)
{
    Rows rows;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return rows;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r) {
        QStringList columns;
        // Column 0 is the name and becomes the key, so in the stored list value(0) is the size,
        // value(1) the type and value(2) the date.
        for (int c = 1; c < model->columnCount(root); ++c)
            columns << model->index(r, c, root).data().toString();
        rows[model->index(r, 0, root).data().toString()] = columns;
    }
    return rows;
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves this function only; the calling
// test carries on. The file is closed on return, so its full size is on disk before a dialog reads
// the folder.
void writeBytes(const QString& path, qsizetype size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'a'));
}

// run blocks until its dialog is closed and returns the chosen path. listed may be in any order,
// as it is sorted before the comparison.
struct Case {
    const char* name;
    std::function<QString(const QString& folder)> run; // opens the dialog
    QString filterShown;
    QStringList listed;
};

TEST(FileDialogs, ChineseUnderAnotherSystemLocale)
{
    // Under a Chinese system locale Qt could produce Chinese dates and sizes by itself, and the
    // test would prove nothing.
    ASSERT_NE(QLocale::system().language(), QLocale::Chinese) << "run with LC_ALL=C";
    ASSERT_TRUE(ui::installQtTranslations(*qApp));
    QTemporaryDir dir;
    // The folder mixes upper and lower case endings and holds z.txt, which no case may list. The
    // subfolder is listed in every case.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    writeBytes(dir.filePath(QStringLiteral("x.qvty")), 3000);
    writeBytes(dir.filePath(QStringLiteral("Y.QVTY")), 1);
    writeBytes(dir.filePath(QStringLiteral("a.tdb")), 1);
    writeBytes(dir.filePath(QStringLiteral("z.txt")), 1);

    const Case cases[] = {
        {"quorshow's open", [](const QString& f) { return chooseFile({FileRequest::Open, QStringLiteral("打开文件"), show::QVTYFilter, f}); },
         QStringLiteral("quorshow文件(*.QVTY)"), {"sub", "x.qvty", "Y.QVTY"}},
        {"quorbank's open", [](const QString&) { return ShowFileDialog(TDBFilter, 2); }, QStringLiteral("quorbank文件"),
         {"sub", "a.tdb"}},
        {"folder", [](const QString& f) { return BrowseFolder(QStringLiteral("选择文件夹"), f); }, QStringLiteral("目录"), {"sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        QString filterShown;
        // The timer is queued before run is called, because run does not return while its dialog
        // is open; the dialog's own event loop fires it. Capturing locals by reference works
        // because they outlive that loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no file dialog shown";
                return;
            }
            // quorbank's dialog is not given a folder by its case, so the test folder is set here
            // for all of them.
            dialog->setDirectory(dir.path());
            if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); types && types->isVisible())
                filterShown = types->currentText();
            // The file model reads the folder in a thread: wait for every entry and its size.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                // Refreshed at every poll. The last reading stays in rows after the dialog has
                // closed, and the checks below work on it.
                rows = shownRows(dialog);
                return rows.size() == size_t(c.listed.size())
                       && (!rows.count("Y.QVTY") || !rows.at("Y.QVTY").value(0).isEmpty());
            }));
            // Runs even when the wait has failed; otherwise run would never return and the test
            // would hang.
            dialog->reject();
        });
        // A rejected dialog must give an empty path.
        EXPECT_EQ(c.run(dir.path()), QString());
        EXPECT_EQ(filterShown, c.filterShown);

        QStringList names;
        for (const auto& [name, columns] : rows)
            names << name;
        QStringList expected = c.listed;
        // The names come out of a std::map in QString order, where capitals precede small letters:
        // "Y.QVTY", "sub", "x.qvty". Sorting the expected names with the same comparison lines
        // them up.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);

        // Stops here if the folder is missing, since at() would throw on the next line.
        ASSERT_TRUE(rows.count("sub"));
        EXPECT_EQ(rows.at("sub").value(1), QStringLiteral("文件夹"));
        // Dates as Chinese writes them: year first ("2026/12/15 02:44"), no English month.
        for (const auto& [name, columns] : rows)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$"))
                            .match(columns.value(2))
                            .hasMatch())
                << name.toStdString() << ": " << columns.value(2).toStdString();
        // Only the first case lists these files. Sizes are divided by 1024: 3000 / 1024 = 2.93.
        if (rows.count("Y.QVTY")) {
            EXPECT_EQ(rows.at("Y.QVTY").value(0), QStringLiteral("1 字节"));
            EXPECT_EQ(rows.at("x.qvty").value(0), QStringLiteral("2.93 kB"));
        }
    }
}

} // namespace

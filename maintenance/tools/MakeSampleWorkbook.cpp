// Writes the sample information workbook from its readable text:
//     make_sample_workbook <text> <target .xls>
// Each "[name]" line starts a sheet of that name, each further line is a row of tab-separated cells,
// and lines starting with "#" are comments. The office is started for the run.
#include "platform/office/OfficeApp.h"
#include "platform/office/SheetDoc.h"
#include "platform/os/Error.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace quor;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample_workbook <text> <target .xls>\n");
        return 2;
    }
    try {
        QFile in(QString::fromLocal8Bit(argv[1]));
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("cannot read ") + in.fileName());
        const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
        QList<QPair<QString, QList<QVariantList>>> sheets;
        for (const QString& raw : lines) {
            const QString line = QString(raw).remove(u'\r');
            if (line.startsWith(u'#') || line.isEmpty())
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                sheets.append({line.mid(1, line.size() - 2), {}});
                continue;
            }
            if (sheets.isEmpty())
                throw Error(QStringLiteral("a row before the first sheet: ") + line);
            QVariantList row;
            for (const QString& cell : line.split(u'\t'))
                row << cell;
            sheets.last().second.append(row);
        }
        office::OfficeApp::instance().ensureRunning();
        office::SheetDoc book = office::SheetDoc::create(false);
        while (book.sheetCount() < sheets.size())
            book.addSheet();
        for (int i = 0; i < sheets.size(); ++i) {
            // Whole rows: an empty cell goes as an empty text, never as a missing value.
            QList<QVariantList>& rows = sheets[i].second;
            qsizetype width = 0;
            for (const QVariantList& r : rows)
                width = std::max(width, r.size());
            for (QVariantList& r : rows)
                while (r.size() < width)
                    r << QString();
            book.setSheetName(i + 1, sheets[i].first);
            book.setCells(i + 1, 1, 1, rows);
        }
        book.saveAs(QString::fromLocal8Bit(argv[2]));
        book.close();
        office::OfficeApp::instance().quit();
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        office::OfficeApp::instance().quit();
        return 1;
    }
    return 0;
}

#pragma once
// A Calc workbook of the program's office, in place of an Excel workbook. Sheets, rows and columns are
// numbered from 1, as Excel numbers them. A SheetDoc is a handle: copies refer to the same workbook, and
// dropping the last handle leaves the workbook open (a visible one belongs to the user from then on).
// Every failure throws quor::Error.
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace quor::office {

class SheetDoc {
public:
    SheetDoc(); // no workbook
    // A new workbook, shown in its own window or kept hidden.
    static SheetDoc create(bool visible);
    // Opens .xls, .xlsx or any other workbook the office recognises from the bytes.
    static SheetDoc open(const QString& path, bool visible = false);

    bool isNull() const;
    // False when there is no workbook, it was closed, or its office is gone.
    bool answers() const;
    void show();
    bool isVisible() const;
    // Closes without saving; copies of the handle no longer answer. Nothing happens on a dead workbook.
    void close();

    int sheetCount() const;
    QStringList sheetNames() const;
    // Index of the sheet of that name, 0 when there is none.
    int sheetIndex(const QString& name) const;
    // Appends a sheet (named "SheetN" when name is empty) and returns its index.
    int addSheet(const QString& name = QString());
    // Renames a sheet.
    void setSheetName(int sheet, const QString& name);

    // A cell's value: a double for numbers (and formulas giving numbers), a QString for text,
    // an invalid QVariant for an empty cell.
    QVariant cell(int sheet, int row, int column) const;
    // Numbers (and booleans) are stored as numbers, an invalid or null QVariant empties the cell,
    // anything else is stored as text.
    void setCell(int sheet, int row, int column, const QVariant& value);
    // A block of rows x columns from (row, column), in one call to the office.
    QList<QVariantList> cells(int sheet, int row, int column, int rows, int columns) const;
    // Writes the block with its top left cell at (row, column), in one call; short rows are padded with
    // empty cells.
    void setCells(int sheet, int row, int column, const QList<QVariantList>& values);

    // ".xlsx" is written as Excel 2007 XML, ".xls" as Excel 97; the workbook keeps its own location.
    void saveAs(const QString& path);

    struct Impl;

private:
    explicit SheetDoc(std::shared_ptr<Impl> d);
    std::shared_ptr<Impl> d;
};

} // namespace quor::office

/*
 * Reads and writes a Calc workbook inside the running office over UNO. Callers count sheets, rows
 * and columns from 1; the code here turns them into the office's positions from 0. The document
 * reference sits in a shared Impl next to the generation of the office that loaded it, and reads
 * and writes reach it through need() and Impl::document(), which throw when the workbook was
 * closed or belongs to an earlier generation. Cell values cross as QVariant: one at a time with
 * cell() and setCell(), or as a block in a single call with cells() and setCells().
 */
#include "platform/office/SheetDoc.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeDocs_p.h"
#include "platform/office/UnoBridge_p.h"

#include <QFileInfo>

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

namespace quor::office {

namespace css = uno::css;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using uno::OUString;

struct SheetDoc::Impl {
    quint64 generation = 0;
    Reference<css::sheet::XSpreadsheetDocument> doc;

    // Once OfficeApp's generation has moved on, the reference counts as dead, and finding that out
    // needs no call to the office.
    bool alive() const { return doc.is() && generation == OfficeApp::instance().generation(); }

    Reference<css::sheet::XSpreadsheetDocument> document() const
    {
        if (!alive())
            throw Error(QStringLiteral("工作簿已关闭"));
        return doc;
    }

    // With 3 sheets, index 3 is read as getByIndex(2), while 0 and 4 throw and name the count.
    Reference<css::sheet::XSpreadsheet> sheet(int index) const
    {
        Reference<css::container::XIndexAccess> sheets(document()->getSheets(), UNO_QUERY_THROW);
        if (index < 1 || index > sheets->getCount())
            throw Error(QStringLiteral("没有第%1个工作表（工作簿共有%2个）").arg(index).arg(sheets->getCount()));
        return Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(index - 1), UNO_QUERY_THROW);
    }

    // Empty when the model has no current controller, so callers must test it: show() throws then,
    // isVisible() answers false.
    Reference<css::awt::XWindow> window() const
    {
        Reference<css::frame::XModel> model(document(), UNO_QUERY_THROW);
        Reference<css::frame::XController> c = model->getCurrentController();
        if (!c.is())
            return {};
        return c->getFrame()->getContainerWindow();
    }
};

namespace {

// d is null in a default-constructed SheetDoc; that gives the same error as a closed workbook
// instead of a null dereference.
const SheetDoc::Impl& need(const std::shared_ptr<SheetDoc::Impl>& d)
{
    if (!d)
        throw Error(QStringLiteral("工作簿已关闭"));
    return *d;
}

void checkCell(int row, int column)
{
    if (row < 1 || column < 1)
        throw Error(QStringLiteral("第%1行第%2列没有单元格").arg(row).arg(column));
}

// A bool counts as a number, so true is written as 1. A string of digits does not and stays text,
// and a type not listed, such as a short or a date, goes in as its toString().
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Whole numbers pass through double too, so beyond 2^53 a 64-bit value may be rounded.
Any toAny(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Any();
    if (isNumber(v))
        return Any(v.toDouble());
    return Any(uno::toOUString(v.toString()));
}

// The number is tried first; extraction into a double also takes the narrower numeric types. Empty
// text becomes an invalid QVariant, so a formula whose result is "" reads here like a blank cell,
// while cell() returns its text.
QVariant fromAny(const Any& a)
{
    double number = 0;
    if (a >>= number)
        return number;
    OUString s;
    if ((a >>= s) && !s.isEmpty())
        return uno::toQString(s);
    return QVariant();
}

std::shared_ptr<SheetDoc::Impl> load(const OUString& url, bool visible, const QString& what)
{
    return uno::guarded(what, [&] {
        auto d = std::make_shared<SheetDoc::Impl>();
        d->doc = uno::loadAs<css::sheet::XSpreadsheetDocument>(url, uno::loadArguments(!visible),
                                                               QStringLiteral("不是工作簿"));
        // Taken after the load: had the load started a new office, a number read earlier would be
        // the old one, and alive() would fail from the beginning.
        d->generation = OfficeApp::instance().generation();
        return d;
    });
}

} // namespace

SheetDoc::SheetDoc() = default;

SheetDoc::SheetDoc(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}

SheetDoc SheetDoc::create(bool visible)
{
    return SheetDoc(load(OUString("private:factory/scalc"), visible, QStringLiteral("新建工作簿失败")));
}

SheetDoc SheetDoc::open(const QString& path, bool visible)
{
    const QString what = QStringLiteral("打开文件“%1”失败").arg(path);
    // isFile() is false for a folder as well, so both are refused before the office is asked to
    // load anything.
    if (!QFileInfo(path).isFile())
        throw Error(what + QStringLiteral("：文件不存在"));
    return SheetDoc(load(uno::fileUrl(path), visible, what));
}

// Knows only whether a workbook was loaded and not closed through here; whether its office still
// responds is what answers() finds out.
bool SheetDoc::isNull() const
{
    return !d || !d->doc.is();
}

bool SheetDoc::answers() const
{
    if (!d || !d->alive())
        return false;
    // A matching generation does not prove that the document still exists at the other end, so a
    // real call is made, and any exception means no.
    try {
        return d->doc->getSheets().is();
    } catch (...) {
        return false;
    }
}

void SheetDoc::show()
{
    uno::guarded(QStringLiteral("显示工作簿失败"), [&] {
        Reference<css::awt::XWindow> w = need(d).window();
        if (!w.is())
            throw Error(QStringLiteral("工作簿没有窗口"));
        w->setVisible(true);
        if (Reference<css::awt::XTopWindow> top(w, UNO_QUERY); top.is())
            top->toFront();
    });
}

bool SheetDoc::isVisible() const
{
    return uno::guarded(QStringLiteral("读取工作簿窗口失败"), [&] {
        Reference<css::awt::XWindow2> w(need(d).window(), UNO_QUERY);
        return w.is() && w->isVisible();
    });
}

void SheetDoc::close()
{
    if (!d)
        return;
    // A workbook of an earlier generation is only let go of, as its office is no longer the
    // current one. Clearing doc makes later reads and writes throw, for whoever shares this Impl,
    // and a second close() does nothing.
    if (d->alive())
        uno::closeDiscarding(Reference<css::lang::XComponent>(d->doc, UNO_QUERY));
    d->doc.clear();
}

int SheetDoc::sheetCount() const
{
    return uno::guarded(QStringLiteral("统计工作表失败"), [&] {
        return int(Reference<css::container::XIndexAccess>(need(d).document()->getSheets(), UNO_QUERY_THROW)->getCount());
    });
}

QStringList SheetDoc::sheetNames() const
{
    return uno::guarded(QStringLiteral("读取工作表名称失败"), [&] {
        QStringList names;
        // The office gives the names in sheet order.
        for (const OUString& n : need(d).document()->getSheets()->getElementNames())
            names << uno::toQString(n);
        return names;
    });
}

// indexOf gives -1 for an unknown name, so the result is then 0, an index that sheet() refuses.
// Case matters: "sheet1" does not find "Sheet1".
int SheetDoc::sheetIndex(const QString& name) const
{
    return int(sheetNames().indexOf(name) + 1);
}

int SheetDoc::addSheet(const QString& name)
{
    return uno::guarded(QStringLiteral("添加工作表“%1”失败").arg(name), [&] {
        Reference<css::sheet::XSpreadsheets> sheets = need(d).document()->getSheets();
        const sal_Int16 count = sal_Int16(Reference<css::container::XIndexAccess>(sheets, UNO_QUERY_THROW)->getCount());
        QString n = name;
        // Without a name, the first free SheetN from count + 1 on is taken: with Sheet1 and Sheet3
        // present, count is 2, Sheet3 is in use, and the new one becomes Sheet4. A given name goes
        // to the office untested.
        for (int i = count + 1; n.isEmpty() || (name.isEmpty() && sheets->hasByName(uno::toOUString(n))); ++i)
            n = QStringLiteral("Sheet%1").arg(i);
        // The position counts from 0, so count puts the sheet behind the last one, and its index
        // for callers is count + 1.
        sheets->insertNewByName(uno::toOUString(n), count);
        return count + 1;
    });
}

void SheetDoc::setSheetName(int sheet, const QString& name)
{
    uno::guarded(QStringLiteral("重命名工作表“%1”失败").arg(name), [&] {
        Reference<css::container::XNamed>(need(d).sheet(sheet), UNO_QUERY_THROW)->setName(uno::toOUString(name));
    });
}

QVariant SheetDoc::cell(int sheet, int row, int column) const
{
    return uno::guarded(QStringLiteral("读取单元格（%1, %2）失败").arg(row).arg(column), [&]() -> QVariant {
        checkCell(row, column);
        // The office takes the column first: row 2, column 3 is position (2, 1).
        Reference<css::table::XCell> c = need(d).sheet(sheet)->getCellByPosition(column - 1, row - 1);
        switch (c->getType()) {
        case css::table::CellContentType_EMPTY:
            return QVariant();
        case css::table::CellContentType_VALUE:
            return c->getValue();
        case css::table::CellContentType_FORMULA: {
            sal_Int32 result = 0;
            // A formula is answered by its result. Only a numeric one comes back as a number; text
            // or an error leaves the switch and is read as the string the cell shows.
            Reference<css::beans::XPropertySet>(c, UNO_QUERY_THROW)->getPropertyValue(OUString("FormulaResultType2")) >>=
                result;
            if (result == css::sheet::FormulaResult::VALUE)
                return c->getValue();
            break;
        }
        default:
            break;
        }
        return uno::toQString(Reference<css::text::XText>(c, UNO_QUERY_THROW)->getString());
    });
}

void SheetDoc::setCell(int sheet, int row, int column, const QVariant& value)
{
    uno::guarded(QStringLiteral("写入单元格（%1, %2）失败").arg(row).arg(column), [&] {
        checkCell(row, column);
        Reference<css::table::XCell> c = need(d).sheet(sheet)->getCellByPosition(column - 1, row - 1);
        // An empty formula clears the cell. Text goes in through setString, which does not parse
        // it, so "=A1" or "007" stays as typed; setFormula would interpret it.
        if (!value.isValid() || value.isNull())
            c->setFormula(OUString());
        else if (isNumber(value))
            c->setValue(value.toDouble());
        else
            Reference<css::text::XText>(c, UNO_QUERY_THROW)->setString(uno::toOUString(value.toString()));
    });
}

QList<QVariantList> SheetDoc::cells(int sheet, int row, int column, int rows, int columns) const
{
    return uno::guarded(QStringLiteral("读取单元格区域（%1, %2）失败").arg(row).arg(column), [&] {
        checkCell(row, column);
        QList<QVariantList> out;
        // Tested before the workbook is looked up, so an empty block gives an empty list even when
        // the workbook is closed.
        if (rows <= 0 || columns <= 0)
            return out;
        // The end positions are inclusive: 4 rows and 2 columns from row 2, column 3 ask for
        // columns 2 to 3 and rows 1 to 4, counted from 0.
        Reference<css::sheet::XCellRangeData> range(
            need(d).sheet(sheet)->getCellRangeByPosition(column - 1, row - 1, column + columns - 2, row + rows - 2),
            UNO_QUERY_THROW);
        for (const Sequence<Any>& r : range->getDataArray()) {
            QVariantList line;
            for (const Any& v : r)
                line << fromAny(v);
            out << line;
        }
        return out;
    });
}

void SheetDoc::setCells(int sheet, int row, int column, const QList<QVariantList>& values)
{
    uno::guarded(QStringLiteral("写入单元格区域（%1, %2）失败").arg(row).arg(column), [&] {
        checkCell(row, column);
        qsizetype columns = 0;
        // The data must have exactly the range's shape, so the widest row sets the width for all:
        // rows of 3 and 1 values make a block of 2 by 3.
        for (const QVariantList& r : values)
            columns = qMax(columns, r.size());
        if (values.isEmpty() || columns == 0)
            return;
        Sequence<Sequence<Any>> data(sal_Int32(values.size()));
        Sequence<Any>* rows = data.getArray();
        for (qsizetype i = 0; i < values.size(); ++i) {
            rows[i].realloc(sal_Int32(columns)); // new elements are empty
            Any* cells = rows[i].getArray();
            for (qsizetype j = 0; j < values[i].size(); ++j)
                cells[j] = toAny(values[i][j]);
        }
        Reference<css::sheet::XCellRangeData> range(
            need(d).sheet(sheet)->getCellRangeByPosition(column - 1, row - 1, column + int(columns) - 2,
                                                    row + int(values.size()) - 2),
            UNO_QUERY_THROW);
        range->setDataArray(data);
    });
}

void SheetDoc::saveAs(const QString& path)
{
    uno::guarded(QStringLiteral("保存文件“%1”失败").arg(path), [&] {
        // The suffix alone picks the filter, in upper or lower case. Anything but xls and xlsx, or
        // no suffix, throws before the workbook is looked up or a file is written.
        const QString suffix = QFileInfo(path).suffix().toLower();
        QString filter;
        if (suffix == QLatin1String("xlsx"))
            filter = QStringLiteral("Calc MS Excel 2007 XML");
        else if (suffix == QLatin1String("xls"))
            filter = QStringLiteral("MS Excel 97");
        else
            throw Error(QStringLiteral("工作簿只能保存为 .xls 或 .xlsx"));
        uno::storeTo(Reference<css::lang::XComponent>(need(d).document(), UNO_QUERY_THROW), path, filter);
    });
}

} // namespace quor::office

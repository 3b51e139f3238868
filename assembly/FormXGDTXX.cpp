/*
 * Edits stored headings in a grid that doubles as the working copy: ReadFromDB fills it from the
 * bank, a click makes a row current and copies it into the two boxes, and typing goes straight
 * back into that row's cells. Saving and deleting read the cells, not the boxes. Column 0 carries
 * the stored id, which decides between update and insert, and between a table delete and a plain
 * row removal. m_current names the target row, and m_filling mutes the boxes while code fills
 * them.
 */
#include "assembly/FormXGDTXX.h"

#include "assembly/SetupStore.h"
#include "core/bank/MdlSYS.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor {

using ui::ErrorScope;

namespace {
const QString kUnit = QStringLiteral("/FormXGDTXX");
constexpr int kGridWidthPx = 560;
} // namespace

void FormXGDTXX::showModal(OpenBank& bank, QWidget* parent)
{
    FormXGDTXX editor(bank, parent);
    editor.exec();
}

FormXGDTXX::FormXGDTXX(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    setObjectName(QStringLiteral("FormXGDTXX"));
    setWindowTitle(QStringLiteral("编辑大题信息"));
    MSFlexGrid1 = new ui::FlexGrid;
    MSFlexGrid1->setCols(4);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setSelectionMode(ui::FlexGrid::SelectionByRow);
    MSFlexGrid1->setFixedSize(kGridWidthPx, 260);
    TextMC = new QLineEdit;
    TextXX = new QPlainTextEdit;
    TextXX->setFixedHeight(80);
    Command4 = new QPushButton(QStringLiteral("添加"));
    Command6 = new QPushButton(QStringLiteral("删除"));
    Command1 = new QPushButton(QStringLiteral("保存"));
    Command2 = new QPushButton(QStringLiteral("退出"));
    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("大题名称"), TextMC);
    boxes->addRow(QStringLiteral("大题说明"), TextXX);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command4, Command6, Command1, Command2})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addWidget(MSFlexGrid1);
    top->addLayout(boxes);
    top->addLayout(buttons);

    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this] { MSFlexGrid1_MouseUP(MSFlexGrid1->mouseRow()); });
    connect(TextMC, &QLineEdit::textChanged, this, [this] { TextMC_Change(); });
    connect(TextXX, &QPlainTextEdit::textChanged, this, [this] { TextXX_Change(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });

    QString pic;
    LoadBjPic(pic, this);
    ReadFromDB();
    // At 15 twips per pixel the 560 px grid is 8400 twips, 8100 after the margin, which gives
    // columns of 0, 810, 1620 and 5670. The zero share hides the id in column 0 but leaves its
    // text readable for the handlers.
    const int w = ui::pxToTwips(kGridWidthPx) - 300;
    const double share[] = {0, 0.1, 0.2, 0.7};
    for (int c = 0; c < 4; ++c) {
        MSFlexGrid1->setColAlignment(c, ui::FlexGrid::AlignLeftTop);
        MSFlexGrid1->setColWidth(c, qRound(w * share[c]));
    }
    MSFlexGrid1->setTextMatrix(0, 2, QStringLiteral("大题名称"));
    MSFlexGrid1->setTextMatrix(0, 3, QStringLiteral("大题说明"));
}

void FormXGDTXX::ReadFromDB()
{
    ErrorScope::run(QStringLiteral("Private Sub ReadFromDB()") + kUnit, [&] {
        const std::vector<Heading> list = HeadingsByName(m_bank);
        MSFlexGrid1->setRows(int(list.size()) + 1);
        for (int i = 1; i <= int(list.size()); ++i) {
            const Heading& h = list[size_t(i - 1)];
            MSFlexGrid1->setTextMatrix(i, 0, QString::number(h.id));
            MSFlexGrid1->setTextMatrix(i, 1, QString::number(i));
            MSFlexGrid1->setTextMatrix(i, 2, h.name);
            MSFlexGrid1->setTextMatrix(i, 3, h.note);
        }
        // Each reading starts with no current row; the boxes show row 1 when there is one.
        m_current = 0;
        // Shown is not the same as current: with m_current at 0, text typed now reaches no row
        // until one is clicked or added.
        m_filling = true;
        TextMC->setText(list.empty() ? QString() : list.front().name);
        TextXX->setPlainText(list.empty() ? QString() : list.front().note);
        m_filling = false;
    });
}

void FormXGDTXX::MSFlexGrid1_MouseUP(int row)
{
    // An index outside the grid leaves the previous row current, whereas row 0 passes and makes
    // none current.
    if (row < 0 || row >= MSFlexGrid1->rows())
        return;
    m_current = row;
    setWindowTitle(QString::number(row));
    if (row == 0)
        return;
    // Setting the boxes emits textChanged. Without the flag the handlers would write the text back
    // as the box returns it, for example a note's CR LF breaks as plain line feeds.
    m_filling = true;
    TextMC->setText(MSFlexGrid1->textMatrix(row, 2));
    TextXX->setPlainText(MSFlexGrid1->textMatrix(row, 3));
    m_filling = false;
}

void FormXGDTXX::TextMC_Change()
{
    if (!m_filling && m_current > 0 && m_current < MSFlexGrid1->rows())
        MSFlexGrid1->setTextMatrix(m_current, 2, TextMC->text());
}

void FormXGDTXX::TextXX_Change()
{
    if (!m_filling && m_current > 0 && m_current < MSFlexGrid1->rows())
        MSFlexGrid1->setTextMatrix(m_current, 3, TextXX->toPlainText());
}

void FormXGDTXX::Command4_Click()
{
    // The old row count is the index of the new last row: with a title and two headings, rows() is
    // 3 and the new row is 3. No id is written to column 0, which marks the row as not stored.
    const int row = MSFlexGrid1->rows();
    MSFlexGrid1->setRows(row + 1);
    MSFlexGrid1->setTextMatrix(row, 1, QString::number(row));
    m_current = row;
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setColSel(MSFlexGrid1->cols() - 1);
    // The boxes keep their texts: typing replaces them and goes into the new row.
    TextMC->setFocus();
    TextMC->selectAll();
}

void FormXGDTXX::Command1_Click()
{
    if (m_current <= 0 || m_current >= MSFlexGrid1->rows())
        return;
    ErrorScope::run(QStringLiteral("Private Sub Command1_Click()") + kUnit, [&] {
        const QString name = MSFlexGrid1->textMatrix(m_current, 2);
        const QString note = MSFlexGrid1->textMatrix(m_current, 3);
        // toLongLong() gives 0 for text that is not a number, so a row without an id takes the
        // insert branch.
        const qint64 id = MSFlexGrid1->textMatrix(m_current, 0).toLongLong();
        if (id > 0) {
            UpdateHeading(m_bank, id, name, note);
        } else {
            const qint64 added = AddHeading(m_bank, name, note);
            // With the id in place the next save of this row is an update; without it a second
            // save would insert the heading again.
            MSFlexGrid1->setTextMatrix(m_current, 0, QString::number(added));
        }
        ui::information(QStringLiteral("已保存大题信息\n\n") + name + note);
    });
}

void FormXGDTXX::Command6_Click()
{
    if (m_current <= 0 || m_current >= MSFlexGrid1->rows())
        return;
    const QString name = MSFlexGrid1->textMatrix(m_current, 2);
    if (ui::question(QStringLiteral("确定要删除大题信息：") + name + QStringLiteral(" 吗？")) != ui::Answer::Yes)
        return;
    ErrorScope::run(QStringLiteral("Private Sub Command6_Click()") + kUnit, [&] {
        const qint64 id = MSFlexGrid1->textMatrix(m_current, 0).toLongLong();
        if (id > 0) {
            DeleteHeading(m_bank, id);
            // Reloading also renumbers the rows and clears m_current. It rebuilds the grid from
            // the table alone, so rows added but not saved are gone afterwards.
            ReadFromDB();
            return;
        }
        // Never stored: it only leaves the grid.
        if (MSFlexGrid1->rows() == 2)
            MSFlexGrid1->setRows(1);
        else
            MSFlexGrid1->removeItem(m_current);
        renumber();
        // The old index now names another row or lies past the end; 0 keeps a later save or delete
        // from hitting the wrong heading.
        m_current = 0;
    });
}

// Numbers follow positions: when row 2 of four headings goes, the rest read 1, 3, 4 and become 1,
// 2, 3.
void FormXGDTXX::renumber()
{
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        MSFlexGrid1->setTextMatrix(r, 1, QString::number(r));
}

} // namespace quor

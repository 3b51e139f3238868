// The query windows: controls, loading from the bank, layout and the form's own events.
#include "query/frmquer.h"

#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/windows/MdlSetBackColor.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <array>

namespace quor {

using ui::ErrorScope;

namespace {

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

void place(QWidget* w, const TwipRect& r)
{
    w->setGeometry(ui::twipsToPx(r.left), ui::twipsToPx(r.top), ui::twipsToPx(r.width), ui::twipsToPx(r.height));
}

constexpr int kTextWidth = 3735; // condition box
constexpr int kTextHeight = 330;
constexpr int kCheckWidth = 495; // "与"
constexpr int kCheckHeight = 360;
constexpr int kListHeight = 2910; // designed height of a value list, its largest
constexpr int kListItemPx = 16;
constexpr int kButtonWidth = 1200;
constexpr int kButtonHeight = 375;
constexpr int kSqlFrameHeight = 2460;
// The design's window sizes count the title bar and the borders of the system it was drawn on.
constexpr int kBorderWidth = 120;
constexpr int kBorderHeight = 330;
constexpr int kLeftRows = 15; // rows 0 to 14; rows 15 to 28 on the right

// The option row: left edges of 模糊搜索, 各项条件同时满足, 项目中各条件同时满足, 使用关键字分隔符 and
// the separator box, with their widths; the paper window's design sits closer together.
struct OptionRow {
    std::array<int, 5> left;
    int separatorHeight;
    int rowsTop; // Frame2
};
constexpr std::array<int, 5> kOptionWidths = {1230, 2040, 2475, 2025, 660};
constexpr OptionRow kQuestionOptions = {{180, 2392, 5415, 8595, 10635}, 285, 480};
constexpr OptionRow kPaperOptions = {{180, 1685, 4000, 6750, 8760}, 315, 495};

// A pick list as the query windows show it: in 编号 order, Nulls left out.
template <AttributeTable table>
QVariantList pickList(OpenBank& bank)
{
    return AttributeValues(bank, table, AttributeSort::ByNumber, AttributeDrop::Nulls);
}

// The value lists filled when the window loads: row, the read of its values.
struct LoadedList {
    int row;
    QVariantList (*read)(OpenBank&);
};
const LoadedList kLoadedLists[] = {
    {1, ChapterEditions},
    {2, ChapterNames},
    {11, pickList<AttributeTable::Difficulty>},
    {15, pickList<AttributeTable::Grade>},
    {6, pickList<AttributeTable::Type>},
    {14, pickList<AttributeTable::ExamType>},
    {16, pickList<AttributeTable::Course>},
};

// A NULL has no text to show and is left out.
void showValues(QListWidget* list, const QVariantList& values)
{
    list->clear();
    QStringList items;
    for (const QVariant& v : values) {
        if (!v.isNull())
            items << v.toString();
    }
    list->addItems(items);
}

QFont rowFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(10.5);
    return f;
}

} // namespace

void frmquer::fillValueList(OpenBank& bank, QListWidget* list, const QString& sql, const QVariantList& values)
{
    showValues(list, bank.DBCn.column(sql, values));
}

frmquer::frmquer(OpenBank& bank, Kind kind, QWidget* parent) : QWidget(parent), m_bank(bank), m_kind(kind)
{
    setWindowTitle(kind == Kind::Questions ? QStringLiteral("试题查询") : QStringLiteral("试卷查询"));
    setObjectName(kind == Kind::Questions ? QStringLiteral("frmquer") : QStringLiteral("frmquerSJK"));
    setMouseTracking(true);
    buildControls();
    Form_Load();
}

frmquerSJK::frmquerSJK(OpenBank& bank, QWidget* parent) : frmquer(bank, Kind::Papers, parent) {}

namespace {
template <class W>
W& defaultInstance(OpenBank& bank, QPointer<W>& slot)
{
    if (!slot) {
        slot = new W(bank);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
    }
    return *slot;
}
} // namespace

frmquer& frmquer::instance(OpenBank& bank)
{
    static QPointer<frmquer> window;
    return defaultInstance(bank, window);
}

frmquerSJK& frmquerSJK::instance(OpenBank& bank)
{
    static QPointer<frmquerSJK> window;
    return defaultInstance(bank, window);
}

QString frmquer::tableName() const
{
    return m_kind == Kind::Questions ? QStringLiteral("timu") : QStringLiteral("sjk");
}

db::Recordset& frmquer::resultSet() const
{
    return m_kind == Kind::Questions ? m_bank.rsList : m_bank.rsSjk;
}

QString frmquer::procedure(const char* declaration) const
{
    return QString::fromUtf8(declaration) + QLatin1Char('/') + objectName();
}

QString frmquer::openBank(OpenBank& bank)
{
    return bank.DBCn.isOpen() ? bank.DBCn.path() : QString();
}

void frmquer::ReloadIfBankChanged()
{
    if (openBank(m_bank) != m_loadedBank)
        Form_Load();
}

void frmquer::ShowQuery()
{
    ReloadIfBankChanged();
    if (!m_placed) {
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void frmquer::buildControls()
{
    const QFont font = rowFont();
    const OptionRow& opt = m_kind == Kind::Questions ? kQuestionOptions : kPaperOptions;

    Check4 = new QCheckBox(QStringLiteral("模糊搜索"), this);
    Check1 = new QCheckBox(QStringLiteral("各项条件同时满足"), this);
    Check2 = new QCheckBox(QStringLiteral("项目中各条件同时满足"), this);
    CheckFGF = new QCheckBox(QStringLiteral("使用关键字分隔符"), this);
    TextFGF = new QLineEdit(QStringLiteral(","), this);
    Check4->setChecked(true);
    Check1->setChecked(true);
    const std::array<QWidget*, 5> options = {Check4, Check1, Check2, CheckFGF, TextFGF};
    for (size_t i = 0; i < options.size(); ++i) {
        options[i]->setFont(font);
        const int height = options[i] == TextFGF ? opt.separatorHeight : 285;
        place(options[i], {opt.left[i], 75, kOptionWidths[i], height});
    }

    Frame2 = new QGroupBox(QStringLiteral("搜索条件"), this);
    Frame2->setFont(font);
    Frame1 = new QGroupBox(QStringLiteral("SQL语句"), this);
    Frame1->setFont(font);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setFont(QApplication::font());
    Command1 = new QPushButton(QStringLiteral("查询"), this);
    Command2 = new QPushButton(QStringLiteral("排序"), this);
    Command3 = new QPushButton(QStringLiteral("退出"), this);

    for (int k = 0; k < ConditionRowCount; ++k) {
        auto* label = new QLabel(Frame2);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* text = new QLineEdit(Frame2);
        auto* check = new QCheckBox(QStringLiteral("与"), Frame2);
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFont(QApplication::font());
        list->hide();
        text->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        Label1 << label;
        TextCX << text;
        Check3 << check;
        List1 << list;

        connect(check, &QCheckBox::toggled, this, [this, k] { Check3_Click(k); });
        connect(text, &QLineEdit::textChanged, this, [this, k] { TextCX_Change(k); });
        connect(list, &QListWidget::itemClicked, this, [this, k] { List1_Click(k); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this, k] { List1_DblClick(k); });
    }
    connect(Check1, &QCheckBox::toggled, this, &frmquer::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &frmquer::Check2_Click);
    connect(Check4, &QCheckBox::toggled, this, &frmquer::Check4_Click);
    connect(Command1, &QPushButton::clicked, this, &frmquer::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmquer::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmquer::Command3_Click);
}

void frmquer::Form_Load()
{
    for (QListWidget* list : std::as_const(List1)) {
        SetListItemHeight(list, kListItemPx);
        list->raise(); // in front of the frames
    }
    // Loads what the open bank holds; with none the rows stay unnamed and the lists empty, and the
    // next showing or run after a bank opened loads them.
    m_loadedBank = openBank(m_bank);
    m_table = {};
    for (int k = 0; k < ConditionRowCount; ++k) {
        Label1[k]->clear();
        List1[k]->clear();
    }
    if (!m_loadedBank.isEmpty()) {
        loadFromBank();
    }
    // Placing the controls cannot fail: it is done whatever loading left undone.
    layoutRows();
    layoutWindow();
}

void frmquer::loadFromBank()
{
    ErrorScope::run(procedure("Private Sub Form_Load()"), [&](ErrorScope& s) {
        s.step([&] { fillFieldNames(); });
        for (const LoadedList& l : kLoadedLists)
            s.step([&] { showValues(List1[l.row], l.read(m_bank)); });
        s.step([&] {
            QStringList names;
            for (const QLabel* label : std::as_const(Label1))
                names << label->text();
            m_table = CheckedConditionTable(m_bank.DBCn, tableName(), names);
        });
    });
}

// Both windows name their rows by the question table's fields, in column order.
void frmquer::fillFieldNames()
{
    m_bank.DBCn.checkedTable(QStringLiteral("timu"));
    const QStringList names = TimuFields(m_bank.DBCn);
    for (int k = 0; k < ConditionRowCount && k < names.size(); ++k)
        Label1[k]->setText(names[k]);
}

void frmquer::layoutRows()
{
    std::array<TwipRect, ConditionRowCount> label, text, check;
    for (int k = 0; k < ConditionRowCount; ++k) {
        const QSize hint = Label1[k]->sizeHint();
        label[k].width = ui::pxToTwips(hint.width());
        label[k].height = ui::pxToTwips(hint.height());
    }
    auto rowRule = [&](int k) {
        text[k] = {label[k].right() + 30, label[k].top - 80, kTextWidth, kTextHeight};
        check[k] = {text[k].right() + 15, text[k].top, kCheckWidth, kCheckHeight};
    };
    // Each column's labels end at one right edge; row 0's label does not widen its column.
    int maxL = 0;
    for (int k = 1; k < kLeftRows; ++k)
        maxL = std::max(maxL, label[k].width);
    for (int k = 0; k < kLeftRows; ++k) {
        label[k].top = k == 0 ? 400 : label[k - 1].top + qRound(1.5 * label[k].height);
        label[k].left = maxL + 100 - label[k].width;
        rowRule(k);
    }
    int maxR = 0;
    for (int k = kLeftRows; k < ConditionRowCount; ++k)
        maxR = std::max(maxR, label[k].width);
    for (int k = kLeftRows; k < ConditionRowCount; ++k) {
        const int partner = k - kLeftRows;
        label[k].top = label[partner].top;
        label[k].left = check[partner].right() + 300 + maxR - label[k].width;
        rowRule(k);
    }
    for (int k = 0; k < ConditionRowCount; ++k) {
        // A label's text stands level with its box, whatever the font's line height.
        place(Label1[k], {label[k].left, text[k].top, label[k].width, text[k].height});
        place(TextCX[k], text[k]);
        place(Check3[k], check[k]);
        List1[k]->resize(ui::twipsToPx(kTextWidth), ui::twipsToPx(kListHeight));
    }
    m_rowsSize = QSize(check[kLeftRows].right() + 100, text[kLeftRows - 1].bottom() + 100);
}

void frmquer::layoutWindow()
{
    const OptionRow& opt = m_kind == Kind::Questions ? kQuestionOptions : kPaperOptions;
    // The frames reach at least to the end of the option row, which the window must not cut off
    // where the field names are short.
    const int optionsRight = opt.left.back() + kOptionWidths.back();
    const TwipRect frame2{100, opt.rowsTop, std::max(m_rowsSize.width(), optionsRight - 100), m_rowsSize.height()};
    const TwipRect frame1{100, frame2.bottom() + 100, frame2.width, kSqlFrameHeight};
    place(Frame2, frame2);
    place(Frame1, frame1);
    // Below the frame's caption, however high the font makes it.
    const int textTop = std::max(240, ui::pxToTwips(Frame1->contentsRect().top()));
    place(Text1, {100, textTop, frame1.width - 200, kSqlFrameHeight - 120 - textTop});
    const int width = frame1.width + 300;
    const int buttonTop = frame1.bottom() + 100;
    const int left3 = width - kButtonWidth - 200;
    const int left1 = left3 - kButtonWidth - 30;
    const int left2 = left1 - kButtonWidth - 30;
    place(Command1, {left1, buttonTop, kButtonWidth, kButtonHeight});
    place(Command2, {left2, buttonTop, kButtonWidth, kButtonHeight});
    place(Command3, {left3, buttonTop, kButtonWidth, kButtonHeight});
    const int height = buttonTop + kButtonHeight + 450;
    resize(ui::twipsToPx(width - kBorderWidth), ui::twipsToPx(height - kBorderHeight));
}

void frmquer::Form_MouseMove()
{
    List1[CurListRow]->hide();
}

void frmquer::Form_QueryUnload()
{
    hide();
}

void frmquer::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Form_QueryUnload();
}

// Only moves over the bare window: controls and frames take their own.
void frmquer::mouseMoveEvent(QMouseEvent* event)
{
    if (!childAt(event->position().toPoint()))
        Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

} // namespace quor

/*
 * Lets the user compose a text label and see it while typing. The input boxes are the only state:
 * preset writes them, spec reads them back, and each change of one calls ShowYL, which makes the
 * preview paint itself from a fresh spec. ask ties this together for callers: it builds a dialog,
 * presets it, runs it modally and returns the spec only when it was accepted.
 */
#include "projection/FrmHT_Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace quor::show {

namespace {

// The size box's number: the decimal number at the start of its text, 0 when there is none.
int leadingNumber(const QString& s)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit: "12"
    // gives 12, "10.5" gives 10, "-5" and an empty text give 0. A number too large for an int also
    // gives 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d+))"));
    const auto m = re.match(s);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Draws the dialog's current text in its chosen font. It keeps no copy of the values but asks its
// owner at each paint, so it cannot show an outdated state. The owner is also its parent, which
// destroys it, so the pointer stays good for the box's lifetime.
class PreviewBox : public QFrame {
public:
    explicit PreviewBox(FrmHT_Text* owner)
        : QFrame(owner)
        , m_owner(owner)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The frame comes first; the text is then confined to contentsRect, which lies inside it.
        QFrame::paintEvent(e);
        const HTTextSpec s = m_owner->spec();
        if (s.text.isEmpty())
            return;
        QPainter p(this);
        const QRect inner = contentsRect();
        p.setClipRect(inner);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // A size the font cannot take leaves the preview in the box's own font, as a failed step would.
        QFont f = font();
        if (s.size > 0)
            f = s.font();
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics fm(f);
        const QSize t = fm.size(0, s.text);
        // Centred; a text wider than the box starts left of it and is cut on both sides.
        const int left = (inner.width() - t.width()) / 2;
        // With 358 pixels inside and a text 400 wide, left is -21, and the clip set above cuts 21
        // pixels at either end. The height is handled the same way.
        const int top = (inner.height() - t.height()) / 2;
        p.drawText(QRect(inner.topLeft() + QPoint(left, top), t), Qt::AlignLeft | Qt::AlignTop, s.text);
    }

private:
    FrmHT_Text* m_owner;
};

} // namespace

FrmHT_Text::FrmHT_Text(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmHT_Text"));
    setWindowTitle(QStringLiteral("文字"));

    txtText = new QLineEdit(this);
    cboFont = new QComboBox(this);
    cboSize = new QComboBox(this);
    Check1 = new QCheckBox(QStringLiteral("粗体"), this);
    Check2 = new QCheckBox(QStringLiteral("斜体"), this);
    pPreview = new PreviewBox(this);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    txtText->setObjectName(QStringLiteral("txtText"));
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboSize->setObjectName(QStringLiteral("cboSize"));
    pPreview->setObjectName(QStringLiteral("pPreview"));
    pPreview->setFixedSize(360, 120);

    // Every family the screen offers, sorted as a sorted list box keeps them.
    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    cboFont->addItems(families);
    // One row for each size, so size 12 sits on row 4. A size outside 8 to 72 has no row, which
    // preset has to allow for.
    for (int s = 8; s <= 72; ++s)
        cboSize->addItem(QString::number(s));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("文字内容:"), this), row, 0);
    grid->addWidget(txtText, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("字体:"), this), row, 0);
    grid->addWidget(cboFont, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("大小:"), this), row, 0);
    grid->addWidget(cboSize, row++, 1);
    auto* styles = new QHBoxLayout;
    styles->addWidget(Check1);
    styles->addWidget(Check2);
    styles->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("样式:"), this), row, 0);
    grid->addLayout(styles, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("预览:"), this), row, 0, Qt::AlignTop);
    grid->addWidget(pPreview, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, row++, 0, 1, 2);
    setLayout(grid);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtText, &QLineEdit::returnPressed, this, &QDialog::accept);
    // Connected after the lists are filled, so adding the first family or size does not call
    // ShowYL.
    connect(txtText, &QLineEdit::textChanged, this, &FrmHT_Text::ShowYL);
    connect(cboFont, &QComboBox::currentIndexChanged, this, &FrmHT_Text::ShowYL);
    connect(cboSize, &QComboBox::currentIndexChanged, this, &FrmHT_Text::ShowYL);
    connect(Check1, &QCheckBox::toggled, this, &FrmHT_Text::ShowYL);
    connect(Check2, &QCheckBox::toggled, this, &FrmHT_Text::ShowYL);
    // Focus given to the dialog itself lands in the text box.
    setFocusProxy(txtText);
}

void FrmHT_Text::preset(const HTTextSpec& spec)
{
    // MatchFixedString compares the whole name without regard to case, so "arial" finds "Arial"
    // but not "Arial Black".
    int f = cboFont->findText(spec.family, Qt::MatchFixedString);
    if (f < 0) // a name fontconfig maps to an installed family (宋体 → a CJK font)
        f = cboFont->findText(QFontInfo(QFont(spec.family)).family(), Qt::MatchFixedString);
    // When neither lookup finds a row the selection stays as it was, which in a new dialog is the
    // first family.
    if (f >= 0)
        cboFont->setCurrentIndex(f);
    // A size that is not listed leaves the row alone: a preset of 100 in a new dialog shows 8, and
    // accepting it returns 8.
    if (const int s = cboSize->findText(QString::number(spec.size)); s >= 0)
        cboSize->setCurrentIndex(s);
    Check1->setChecked(spec.bold);
    Check2->setChecked(spec.italic);
    txtText->setText(spec.text);
}

// Nothing is checked here: an empty text is returned as it is, and it is for the caller to decide
// what that means.
HTTextSpec FrmHT_Text::spec() const
{
    HTTextSpec s;
    s.text = txtText->text();
    s.family = cboFont->currentText();
    s.size = leadingNumber(cboSize->currentText());
    s.bold = Check1->isChecked();
    s.italic = Check2->isChecked();
    return s;
}

void FrmHT_Text::ShowYL()
{
    // Only schedules a paint, so the several signals that one preset sets off end in a single
    // redraw.
    pPreview->update();
}

std::optional<HTTextSpec> FrmHT_Text::ask(QWidget* parent, QPoint at, const HTTextSpec& preset)
{
    // Lives on the stack for this one question. The point is kept in X and Y but is not part of
    // the returned spec, so a caller that places the text has to hold on to it.
    FrmHT_Text dlg(parent);
    dlg.X = at.x();
    dlg.Y = at.y();
    dlg.preset(preset);
    dlg.txtText->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting only hides the dialog; its boxes still hold their values, so spec can be read
    // until dlg goes out of scope.
    return dlg.spec();
}

} // namespace quor::show

/*
 * Builds a fixed-size dialog from widgets placed by hand, with a picture painted in code. The
 * constructor makes the widgets first and then calls Form_Load, which writes into Label1. After
 * that, key releases pass through keyReleaseEvent to Form_KeyUp, which collects them in TypedKeys
 * and opens frmZZ modally when the text contains the sequence.
 */
#include "browse/frmAbout.h"

#include "browse/frmZZ.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quor {

namespace {

// Must stay lower case, since Form_KeyUp lower-cases TypedKeys before searching it.
const QString kSequence = QStringLiteral("wotreki");

// The program's picture, its icon's design drawn at 256 x 256.
QPixmap aboutPicture()
{
    QPixmap picture(256, 256);
    // A new pixmap's content is undefined, so the corners outside the rounded square need this
    // fill.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor teal(29, 90, 120);
    p.setBrush(teal);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(50, 38, 120, 162), 10, 10);
    p.setBrush(teal);
    for (const auto& [y, width] : {std::pair{70, 78}, std::pair{98, 78}, std::pair{126, 58}})
        p.drawRoundedRect(QRectF(72, y, width, 10), 3, 3);
    // Drawn after the rows because it covers the end of the third: that row reaches x = 72 + 58 =
    // 130, this box starts at 125.
    p.setBrush(QColor(245, 196, 66));
    p.drawRoundedRect(QRectF(125, 128, 100, 96), 12, 12);
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(68);
    font.setBold(true);
    p.setFont(font);
    // Text is drawn with the pen, which was NoPen until here.
    p.setPen(teal);
    p.drawText(QRectF(125, 128, 100, 96), Qt::AlignCenter, QStringLiteral("题"));
    return picture;
}

} // namespace

// bank is kept by reference and must outlive the dialog.
frmAbout::frmAbout(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(600, 300);

    Image1 = new QLabel(this);
    Image1->setGeometry(20, 22, 256, 256);
    Image1->setPixmap(aboutPicture());

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(296, 22, 284, 150);
    Label1 = new QLabel(this);
    Label1->setGeometry(312, 36, 256, 122);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont big = Label1->font();
    big.setPointSize(11);
    Label1->setFont(big);

    Label2 = new QFrame(this);
    Label2->setFrameShape(QFrame::HLine);
    Label2->setFrameShadow(QFrame::Sunken);
    Label2->setGeometry(296, 190, 284, 2);
    lblDisclaimer = new QLabel(QString(), this);
    lblDisclaimer->setGeometry(296, 200, 284, 78);
    lblDisclaimer->setWordWrap(true);

    Form_Load();
}

void frmAbout::Form_Load()
{
    QString picture;
    LoadBjPic(picture, this);
    setWindowTitle(QStringLiteral("关于 quorbank"));
    Label1->setText(QStringLiteral("软件版本：  V%1.%2\n\n当前题库：  ").arg(AppMajor).arg(AppMinor) + m_bank.BankName);
}

// Releasing W, then Shift (0x01000020, above 0xFFFF), then O stores W, U+FFFD, O, which cannot
// match.
void frmAbout::Form_KeyUp(int keyCode, int)
{
    // Keys without a character (Shift, arrows) still count: they break the sequence.
    TypedKeys += keyCode > 0 && keyCode <= 0xFFFF ? QChar(keyCode) : QChar(QChar::ReplacementCharacter);
    // TypedKeys keeps a match, so each later release opens the window again.
    if (TypedKeys.toLower().contains(kSequence)) {
        frmZZ credits(this);
        credits.exec();
    }
}

void frmAbout::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats its press, but it is released once.
    if (!event->isAutoRepeat())
        Form_KeyUp(event->key(), int(event->modifiers() >> 25)); // Shift 1, Ctrl 2, Alt 4
    QDialog::keyReleaseEvent(event);
}

} // namespace quor

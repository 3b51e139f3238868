/*
 * Lets the user name a new slide set or pick an existing one, and leaves the choice in the paper's
 * CurWPTName. showModal builds the dialog, loads it and runs it; setEnable and texttym_Change keep
 * the fields and the confirm button in step with the chosen mode and the typed name.
 * Command1_Click writes a new set to the bank first and names it in the paper only afterwards.
 * Leaving by Command2_Click changes neither bank nor paper.
 */
#include "exchange/FormOpenWPT.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/MdlShiJuan.h"
#include "exchange/SlideSets.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace quor::exchange {

namespace {

void placeTw(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPx(left), ui::twipsToPx(top), ui::twipsToPx(width), ui::twipsToPx(height));
}

QPixmap greenTick()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 160, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
    return pm;
}

} // namespace

FormOpenWPT::FormOpenWPT(OpenBank& bank, OpenPaper& paper, QWidget* parent)
    : QDialog(parent), m_bank(bank), m_paper(paper)
{
    setObjectName(QStringLiteral("FormOpenWPT"));
    setWindowTitle(QStringLiteral("新建投影"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::twipsToPx(5400), ui::twipsToPx(4200));

    Option1 = new QRadioButton(QStringLiteral("新建投影片"), this);
    placeTw(Option1, 240, 150, 1800, 300);
    Label2 = new QLabel(QStringLiteral("幻灯片名"), this);
    placeTw(Label2, 480, 570, 900, 300);
    TextTYM = new QLineEdit(this);
    placeTw(TextTYM, 1440, 540, 3120, 330);
    Picture1 = new QLabel(this);
    Picture1->setPixmap(greenTick());
    placeTw(Picture1, 4620, 570, 300, 300);
    Picture1->hide();
    const char* labels[] = {"说明", "制作人", "制作时间"};
    QLineEdit** boxes[] = {&TextSM, &TextZZR, &TextTime};
    // The array of member addresses lets one loop fill TextSM, TextZZR and TextTime. Each row lies
    // 420 twips below the last: for i = 2 the label is at 990 + 840 = 1830 and its box at 1800.
    for (int i = 0; i < 3; ++i) {
        Label3[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        placeTw(Label3[i], 480, 990 + i * 420, 900, 300);
        *boxes[i] = new QLineEdit(this);
        placeTw(*boxes[i], 1440, 960 + i * 420, 3120, 330);
    }
    Option2 = new QRadioButton(QStringLiteral("打开原有投影片"), this);
    placeTw(Option2, 240, 2340, 1800, 300);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    placeTw(Combo1, 1440, 2700, 3120, 330);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    placeTw(Command1, 1440, 3420, 1200, 420);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    placeTw(Command2, 3000, 3420, 1200, 420);
    Option1->setChecked(true);

    // Radio buttons with one parent exclude each other, so Option1 toggles on a change in either
    // direction and Option2 needs no connection. The signals are connected after setChecked, so
    // the first setEnable comes from Form_Load.
    connect(Option1, &QRadioButton::toggled, this, [this] { setEnable(); });
    connect(TextTYM, &QLineEdit::textChanged, this, [this] { texttym_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void FormOpenWPT::showModal(OpenBank& bank, OpenPaper& paper)
{
    // The result of exec is not needed: on acceptance the choice is already in paper.CurWPTName.
    FormOpenWPT dlg(bank, paper);
    dlg.Form_Load();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    dlg.exec();
}

void FormOpenWPT::Form_Load()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load()/FormOpenWPT"), [&](ui::ErrorScope& s) {
        s.step([&] {
            QString pic;
            LoadBjPic(pic, this);
        });
        s.step([&] { setEnable(); });
        s.step([&] { TextTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); });
        s.step([&] {
            // Emptied first, so that loading again does not list the sets twice.
            Combo1->clear();
            Combo1->addItems(SlideSetNames(m_bank.DBCn));
            if (Combo1->count() > 0)
                Combo1->setCurrentIndex(0);
        });
    });
}

void FormOpenWPT::setEnable()
{
    const bool fresh = Option1->isChecked();
    // The casts give the braced list a single element type; with mixed widget pointers the loop
    // would not compile.
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3[0]),
                       static_cast<QWidget*>(Label3[1]), static_cast<QWidget*>(Label3[2]),
                       static_cast<QWidget*>(TextTYM), static_cast<QWidget*>(TextSM),
                       static_cast<QWidget*>(TextZZR), static_cast<QWidget*>(TextTime)})
        w->setEnabled(fresh);
    Combo1->setEnabled(!fresh);
    // A new set needs a name: an empty one would leave no set current.
    Command1->setEnabled(!fresh || !TextTYM->text().trimmed().isEmpty());
}

void FormOpenWPT::texttym_Change()
{
    const QString name = TextTYM->text().trimmed();
    // Settled before the bank is asked, so the button is right even if the query fails. Blanks
    // alone count as no name.
    Command1->setEnabled(!Option1->isChecked() || !name.isEmpty());
    if (name.isEmpty())
        return;
    // The bank is asked at each change of a non-empty name. The tick is only a hint;
    // Command1_Click looks again before it creates the set.
    ui::ErrorScope::run(QStringLiteral("Private Sub texttym_Change()/FormOpenWPT"),
                        [&] { Picture1->setVisible(!SlideSetExists(m_bank.DBCn, name)); });
}

void FormOpenWPT::Command1_Click()
{
    if (Option1->isChecked()) {
        const QString name = TextTYM->text().trimmed();
        if (name.isEmpty())
            return;
        // Stays false on a name clash or an error, which keeps the dialog open with the typed text
        // for another try.
        bool made = false;
        ui::ErrorScope::run(kOpenWPTProc, [&] {
            if (SlideSetExists(m_bank.DBCn, name)) {
                ui::MsgBox(kSetClash);
                return;
            }
            CreateSlideSet(m_bank.DBCn, name, TextSM->text(), TextZZR->text(), TextTime->text());
            // Set after CreateSlideSet has returned, so a failed creation leaves the paper on its
            // earlier set.
            m_paper.CurWPTName = name;
            made = true;
        });
        if (made)
            accept();
        return;
    }
    // An existing set needs no write to the bank; only the paper's current set changes.
    m_paper.CurWPTName = Combo1->currentText().trimmed();
    accept();
}

void FormOpenWPT::Command2_Click() { reject(); }

} // namespace quor::exchange

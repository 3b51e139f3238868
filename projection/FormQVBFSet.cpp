/*
 * Lets the user change timing, automatic advance, full screen and zoom while a play is running.
 * The constructor stops the clock and fills the controls from the settings record and from the
 * running view, reached through the PlayViewLinks callbacks. Command2_Click checks the time, then
 * writes the record and pushes zoom and full screen to the view; cancelling changes neither. Every
 * way of closing ends in done, which starts the clock again.
 */
#include "projection/FormQVBFSet.h"

#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quor::show {

namespace {

const QString kLoadProc = QStringLiteral("Private Sub Form_Load/FormQVBFSet");
const QString kApplyProc = QStringLiteral("Private Sub Command2_Click/FormQVBFSet");
const QString kUnloadProc = QStringLiteral("Private Sub Form_Unload/FormQVBFSet");

// The largest zoom the play pane takes; a larger typed value is not applied.
constexpr int kMaxZoom = 500;

} // namespace

// settings is held by reference: confirming changes the caller's record directly, so it must
// outlive the dialog.
FormQVBFSet::FormQVBFSet(PlayViewLinks links, qvty::SettingsRecord& settings, QWidget* parent)
    : QDialog(parent), m_links(std::move(links)), m_settings(settings)
{
    setObjectName(QStringLiteral("FormQVBFSet"));
    setWindowTitle(QStringLiteral("播放设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    ComboJS = new QComboBox(this);
    TextMTSJ = new QLineEdit(this);
    Check2 = new QCheckBox(QStringLiteral("到时自动进入下一题"), this);
    Check1 = new QCheckBox(QStringLiteral("全屏显示"), this);
    TextZoom = new QLineEdit(this);
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    Command1 = new QPushButton(QStringLiteral("取消"), this);
    // Enter confirms; the cancel button gives up its auto-default so that it does not take over
    // that role when focused.
    Command2->setDefault(true);
    Command1->setAutoDefault(false);
    TextMTSJ->setMaximumWidth(80);
    TextZoom->setMaximumWidth(80);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("计时模式"), this), 0, 0);
    grid->addWidget(ComboJS, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("每题时间"), this), 1, 0);
    grid->addWidget(TextMTSJ, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 1, 2);
    grid->addWidget(Check2, 2, 0, 1, 3);
    grid->addWidget(Check1, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("放大比例"), this), 4, 0);
    grid->addWidget(TextZoom, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command2, &QPushButton::clicked, this, &FormQVBFSet::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &FormQVBFSet::Command1_Click);

    ui::ErrorScope::run(kLoadProc, [&](ui::ErrorScope& s) {
        // Each callback may be absent and is tested before use, here and below.
        s.step([&] {
            if (m_links.setClockEnabled)
                m_links.setClockEnabled(false);
        });
        // A plain list: the mode is always one of its items.
        ComboJS->addItems({QStringLiteral("不计时"), QStringLiteral("记录总时间"), QStringLiteral("每题正计时"),
                           QStringLiteral("每题倒计时")});
        // The play as it runs: the record in memory, the view as the play window shows it.
        bool full = m_settings.fullScreen != 0;
        // The record's values are only the starting point: where the view can be asked, its
        // present state replaces them, since it may have changed during the play.
        int zoom = m_settings.zoom;
        s.step([&] {
            if (m_links.fullScreen)
                full = m_links.fullScreen();
        });
        s.step([&] {
            if (m_links.zoom)
                zoom = m_links.zoom();
        });
        Check1->setChecked(full);
        Check2->setChecked(m_settings.autoNext != 0);
        TextZoom->setText(QString::number(zoom));
        // A stored mode outside the four items selects nothing (index -1), and Command2_Click then
        // leaves the stored mode as it is.
        ComboJS->setCurrentIndex(m_settings.timingMode < ComboJS->count() ? int(m_settings.timingMode) : -1);
        // Shortest form: "2", "1.5".
        TextMTSJ->setText(QString::number(m_settings.timePerQuestion, 'g', 15));
    });

    // Centred on the screen, not over the bar that opens it.
    ensurePolished();
    // The final size is needed first, because the centring subtracts half of the dialog's own
    // rectangle.
    adjustSize();
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The time is checked before anything is written, so a refused entry leaves the record and the
// view unchanged.
void FormQVBFSet::Command2_Click()
{
    const int mode = ComboJS->currentIndex();
    const double minutes = db::val(TextMTSJ->text());
    // A timed mode needs time: the mode chosen now decides, not the one the dialog opened with.
    if (mode > 0 && minutes <= 0) {
        TextMTSJ->setFocus();
        TextMTSJ->selectAll();
        return;
    }
    const bool applied = ui::ErrorScope::run(kApplyProc, [&](ui::ErrorScope& s) {
        m_settings.timePerQuestion = minutes;
        s.step([&] {
            const double typed = db::val(TextZoom->text());
            // The return leaves only this step, so the other settings are still applied. A zoom of
            // 50 is passed over, 51 and 500 are applied, 501 is not; the user gets no message for
            // a value passed over.
            if (typed <= 50 || !m_links.setZoom)
                return;
            const std::optional<qint32> zoom = db::clng(typed);
            if (zoom && *zoom <= kMaxZoom)
                m_links.setZoom(*zoom);
        });
        s.step([&] {
            if (m_links.setFullScreen)
                m_links.setFullScreen(Check1->isChecked());
        });
        if (mode >= 0)
            m_settings.timingMode = quint8(mode);
        // True is stored as -1; the constructor tests for non-zero, so it would read 1 as ticked
        // too.
        m_settings.autoNext = Check2->isChecked() ? -1 : 0;
    });
    // The dialog closes only when the scope reports success; after a failure it stays open with
    // the entries still in it.
    if (applied)
        accept();
}

void FormQVBFSet::Command1_Click()
{
    reject();
}

// accept(), reject() and the close box all come through here in Qt, which makes it the one place
// to restart the clock.
void FormQVBFSet::done(int result)
{
    // Stopped while the dialog was open; the bar's clock goes on however it closes.
    if (m_links.setClockEnabled)
        ui::ErrorScope::run(kUnloadProc, [&] { m_links.setClockEnabled(true); });
    QDialog::done(result);
}

} // namespace quor::show

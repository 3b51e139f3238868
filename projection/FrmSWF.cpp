/*
 * Shows one media file at a time: a stack holds the video surface or a painted picture, and the
 * bar below it has the controls. playMedia and showPicture both start with releaseFile, which
 * stops the player and deletes the previous file, and then take over the new path. From there the
 * player's signals do the work: status changes report loaded or failed, position and duration feed
 * the slider and the time text, and a sound without pictures switches the stack to a drawn
 * loudspeaker. Closing or destroying the window releases the file the same way.
 */
#include "projection/FrmSWF.h"

#include "platform/ui/Twips.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace quor::show {

namespace {

// Rounds down to whole seconds and has no hour part, so minutes run on past 59: 65,400 ms gives
// "1:05" and 3,725,000 ms gives "62:05".
QString minutesText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QString::number(s / 60) + QLatin1Char(':') + QString::number(s % 60).rightJustified(2, QLatin1Char('0'));
}

// A loudspeaker with sound waves, drawn at a size the style's icons do not come in.
QPixmap speakerPixmap()
{
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 220));
    const QPolygonF body{{14, 46}, {38, 46}, {66, 20}, {66, 108}, {38, 82}, {14, 82}};
    p.drawPolygon(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 170, 220), 7, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree: each wave starts at -50 degrees and spans
    // 100, so it opens to the right. The centre is (78, 64), and the widest wave reaches x = 122,
    // which leaves room for half the pen's width inside the 128 pixels.
    for (int r : {16, 30, 44})
        p.drawArc(QRectF(64 - r, 64 - r, 2 * r, 2 * r).translated(14, 0), -50 * 16, 100 * 16);
    return pixmap;
}

} // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void PictureView::setPixmap(const QPixmap& pixmap, bool enlarge)
{
    m_pixmap = pixmap;
    m_enlarge = enlarge;
    update();
}

// Scales to fit and centres the result. A 400 by 300 pixmap in an 800 by 400 view becomes 533 by
// 400 at (133, 0); with m_enlarge false it stays 400 by 300 at (200, 50). Empty when there is no
// pixmap.
QRect PictureView::pictureRect() const
{
    if (m_pixmap.isNull())
        return {};
    const QSize natural = m_pixmap.deviceIndependentSize().toSize();
    QSize s = natural.scaled(size(), Qt::KeepAspectRatio);
    // Comparing widths is enough, because both sizes have the same proportions.
    if (!m_enlarge && s.width() > natural.width())
        s = natural;
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_pixmap);
}

FrmSWF::FrmSWF(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmSWF"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    m_stack = new QStackedWidget(this);
    m_video = new QVideoWidget;
    m_video->setAspectRatioMode(Qt::KeepAspectRatio);
    m_picture = new PictureView;
    m_stack->addWidget(m_video);
    m_stack->addWidget(m_picture);

    m_bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    m_playPause = new QToolButton(m_bar);
    m_playPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    m_position = new QSlider(Qt::Horizontal, m_bar);
    barLayout->addWidget(m_playPause);
    barLayout->addWidget(m_position, 1);
    m_time = new QLabel(m_bar);
    barLayout->addWidget(m_time);
    barLayout->addStretch();
    m_close = new QToolButton(m_bar);
    m_close->setText(QStringLiteral("关闭"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barLayout->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_bar);

    m_player = new QMediaPlayer(this);
    // Without an audio device the backend fails inside play() when an output is attached.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
    }
    m_player->setVideoOutput(m_video);
    m_player->setLoops(QMediaPlayer::Infinite);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &FrmSWF::onStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error != QMediaPlayer::NoError)
                    emit failed(text);
            });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) {
                // The slider counts in int while the player counts in qint64, so longer values are
                // capped at INT_MAX milliseconds.
                m_position->setRange(0, int(qMin<qint64>(ms, INT_MAX)));
                showTime();
            });
    // While the user holds the slider, playback must not pull it away; the time text still follows
    // the player.
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (!m_position->isSliderDown())
            m_position->setValue(int(qMin<qint64>(ms, INT_MAX)));
        showTime();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
        m_playPause->setIcon(style()->standardIcon(s == QMediaPlayer::PlayingState ? QStyle::SP_MediaPause
                                                                                    : QStyle::SP_MediaPlay));
    });
    // sliderMoved comes only from the user's dragging, not from setValue, so the position updates
    // above do not seek the player in a loop.
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int ms) { m_player->setPosition(ms); });
    connect(m_playPause, &QToolButton::clicked, this, &FrmSWF::onPlayPause);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_player, &QMediaPlayer::hasVideoChanged, this, &FrmSWF::showVideoOrSpeaker);

    // 8,565 by 6,300 twips of inner area, in the middle of the screen.
    resize(ui::twipsToPx(8565), ui::twipsToPx(6300));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
}

// The child widgets and the player still exist here; QObject deletes them after this body. After a
// normal close m_file is already empty and no file is removed a second time.
FrmSWF::~FrmSWF()
{
    releaseFile();
}

// May be called repeatedly and with no file on show. The player is stopped and its source cleared
// before the file is removed, so that it no longer plays from it. m_showingPicture keeps its
// value, which is why showsPicture also looks at the pixmap.
void FrmSWF::releaseFile()
{
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    if (m_picture)
        m_picture->setPixmap(QPixmap());
    if (!m_file.isEmpty()) {
        QFile::remove(m_file);
        m_file.clear();
    }
    m_loadedReported = false;
}

// The path must not be the file already on show, since releaseFile deletes that one before the new
// one is opened.
void FrmSWF::playMedia(const QString& path)
{
    releaseFile();
    // Set before setSource, because showVideoOrSpeaker ignores the player's signals while m_file
    // is empty.
    m_file = path;
    m_showingPicture = false;
    m_stack->setCurrentWidget(m_video);
    for (QWidget* control :
         {static_cast<QWidget*>(m_playPause), static_cast<QWidget*>(m_position), static_cast<QWidget*>(m_time)})
        control->show();
    // The length is unknown until durationChanged arrives, so the slider has no range until then.
    m_position->setRange(0, 0);
    showTime();
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

bool FrmSWF::showPicture(const QString& path)
{
    releaseFile();
    m_file = path;
    m_showingPicture = true;
    m_stack->setCurrentWidget(m_picture);
    // A picture has nothing to play: the bar keeps only the close control.
    for (QWidget* control :
         {static_cast<QWidget*>(m_playPause), static_cast<QWidget*>(m_position), static_cast<QWidget*>(m_time)})
        control->hide();
    QPixmap pixmap(path);
    // m_file stays set on failure: a receiver of failed can still read mediaFile(), and the next
    // release or the close removes the file.
    if (pixmap.isNull()) {
        emit failed(QString());
        return false;
    }
    m_picture->setPixmap(pixmap);
    // Set before the signal, so that isLoaded() is already true for its receivers. loaded()
    // arrives before this method returns.
    m_loadedReported = true;
    emit loaded();
    return true;
}

QMediaPlayer::MediaStatus FrmSWF::mediaStatus() const
{
    return m_player->mediaStatus();
}

QMediaPlayer::PlaybackState FrmSWF::playbackState() const
{
    return m_player->playbackState();
}

qint64 FrmSWF::position() const
{
    return m_player->position();
}

// Both tests are needed: the loudspeaker of a sound also sits in m_picture, and the flag outlives
// releaseFile.
bool FrmSWF::showsPicture() const
{
    return m_showingPicture && !m_picture->pixmap().isNull();
}

bool FrmSWF::hasVideo() const
{
    return !m_showingPicture && m_player->hasVideo();
}

QString FrmSWF::timeText() const
{
    return m_time->text();
}

void FrmSWF::showTime()
{
    m_time->setText(minutesText(m_player->position()) + QStringLiteral(" / ") + minutesText(m_player->duration()));
}

void FrmSWF::rsz()
{
    // The layout fills the inner area; the video and the picture keep their proportions inside it.
    layout()->setGeometry(rect());
}

void FrmSWF::onStatus(QMediaPlayer::MediaStatus status)
{
    // Once per file: looping passes through the loaded states again.
    const bool ready = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::BufferedMedia;
    if (ready && !m_loadedReported) {
        m_loadedReported = true;
        showVideoOrSpeaker();
        emit loaded();
    } else if (status == QMediaPlayer::InvalidMedia) {
        // An unplayable file can also raise errorOccurred, so failed may be emitted twice for one
        // file.
        emit failed(m_player->errorString());
    }
}

// Runs when the file is ready and again whenever hasVideoChanged fires, so a video track found
// late still replaces the loudspeaker. The loudspeaker is set with enlarge off and stays at 128
// pixels at most.
void FrmSWF::showVideoOrSpeaker()
{
    if (m_file.isEmpty() || m_showingPicture)
        return;
    if (m_player->hasVideo()) {
        m_stack->setCurrentWidget(m_video);
    } else {
        // A sound has nothing to show: a large loudspeaker stands in for the picture.
        m_picture->setPixmap(speakerPixmap(), false);
        m_stack->setCurrentWidget(m_picture);
    }
}

void FrmSWF::onPlayPause()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    else
        m_player->play();
}

void FrmSWF::closeEvent(QCloseEvent* event)
{
    // Released before closing() is emitted, so receivers find mediaFile() empty and the file
    // already removed.
    releaseFile();
    emit closing();
    QWidget::closeEvent(event);
}

void FrmSWF::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rsz();
}

} // namespace quor::show

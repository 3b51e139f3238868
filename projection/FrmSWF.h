#pragma once
// The media window: one window, reused for every attached file that plays here. Sound and video play
// through Qt Multimedia, pictures show scaled with their proportions kept. The window owns the file on
// show: closing the window, or showing another file, stops playback and removes it.
#include <QMediaPlayer>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVideoWidget;

namespace quor::show {

// Paints a picture as large as the area allows, whole and with its proportions.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    // enlarge false: a small pixmap keeps its own size (it is only made smaller to fit).
    void setPixmap(const QPixmap& pixmap, bool enlarge = true);
    const QPixmap& pixmap() const { return m_pixmap; }
    // Where the picture is drawn inside the view.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    bool m_enlarge = true;
};

class FrmSWF : public QWidget {
    Q_OBJECT
public:
    explicit FrmSWF(QWidget* parent = nullptr);
    ~FrmSWF() override;

    // Plays a sound or a video file; the window takes the file over.
    void playMedia(const QString& path);
    // Shows a picture file; the window takes the file over. False when it is no picture Qt can read
    // (the file is removed all the same).
    bool showPicture(const QString& path);

    // The question number of the file on show, as the caller set it (9.103's tag).
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // The file on show; empty when none.
    QString mediaFile() const { return m_file; }
    // The player's state, for the caller and tests (NoMedia while a picture shows).
    QMediaPlayer::MediaStatus mediaStatus() const;
    QMediaPlayer::PlaybackState playbackState() const;
    qint64 position() const; // ms into the sound or video
    bool hasAudioOutput() const { return m_audio != nullptr; }
    bool showsPicture() const;
    // The sound or video on show has pictures.
    bool hasVideo() const;
    QVideoWidget* videoWidget() const { return m_video; }
    // Position and length of the sound or video, "m:ss / m:ss".
    QString timeText() const;
    // loaded() was reported for the file on show.
    bool isLoaded() const { return m_loadedReported; }
    PictureView* pictureView() const { return m_picture; }

    // Fits the content to the window's inner area.
    void rsz();

signals:
    // The file on show can be played (a sound or video reached LoadedMedia) or a picture was shown.
    void loaded();
    // The player could not play the file.
    void failed(const QString& reason);
    // The window is closing (MediaWinOpen follows it).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void releaseFile();
    void onStatus(QMediaPlayer::MediaStatus status);
    void onPlayPause();
    void showVideoOrSpeaker();
    void showTime();

    QStackedWidget* m_stack = nullptr;
    QVideoWidget* m_video = nullptr;
    PictureView* m_picture = nullptr;
    QWidget* m_bar = nullptr;
    QToolButton* m_playPause = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_time = nullptr;
    // Without a window manager the window has no title bar: its own close control.
    QToolButton* m_close = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QString m_file;
    QString m_tag;
    bool m_loadedReported = false;
    bool m_showingPicture = false;
};

} // namespace quor::show

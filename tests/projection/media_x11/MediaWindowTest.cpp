// The media window under X: sound and pictures play in it, one window is reused, other types write no file.
#include "platform/os/PrivateTemp.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/FrmSWF.h"
#include "projection/MediaPlay.h"
#include "projection/store/Document.h"
#include "support/AviBytes.h"
#include "support/PngBytes.h"
#include "support/X11Windows.h"

#include <QAbstractButton>
#include <QAudioDevice>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoWidget>
#include <QWindow>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;

namespace {

// A mono 16-bit PCM WAV of the given length holding a quiet tone.
QByteArray makeWav(int ms)
{
    const int rate = 44100;
    const int samples = rate * ms / 1000;
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16((i / 10 % 2) ? 800 : -800), data.data() + 2 * i);
    QByteArray out;
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF");
    u32(36 + quint32(data.size()));
    out.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.append("data");
    u32(quint32(data.size()));
    return out + data;
}

// Files of the private temporary folder.
QStringList tempFiles()
{
    return QDir(os::privateTempDir()).entryList(QDir::Files);
}

// Collects what would go to the desktop's viewer.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class MediaWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chooseMediaBackend(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("doc.QVTY"));
        const QString tpl = QDir(qEnvironmentVariable("QUOR_DATA_DIR")).filePath(qvty::kTemplateFile);
        ASSERT_TRUE(qvty::createDocument(path, {}, tpl));
        doc.openReadOnly(path);
        doc.reopenWritable();
    }
    void TearDown() override
    {
        if (FrmSWF* w = mediaWindow())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(MediaWinOpen);
    }

    // Rows are written as they are, so a test can store what a hostile file would hold.
    void addRow(int xh, const QVariant& tmType, const QVariant& tmBin, const QVariant& daType = {},
                const QVariant& daBin = {})
    {
        doc.database().execute(
            QStringLiteral("INSERT INTO tm (xh, tmmtm, tmmtbin, damtm, damtbin) VALUES (?, ?, ?, ?, ?)"),
            {xh, tmType, tmBin, daType, daBin});
    }

    // Plays and waits until the window reports the file loaded.
    FrmSWF* playLoaded(const QString& prefix, int xh)
    {
        PlayMedia(doc, prefix, xh);
        FrmSWF* w = mediaWindow();
        if (!w)
            return nullptr;
        if (w->isLoaded())
            return w;
        QSignalSpy loaded(w, &FrmSWF::loaded);
        if (!loaded.wait(10000))
            return nullptr;
        return w;
    }

    QTemporaryDir dir;
    qvty::Document doc;
};

TEST_F(MediaWindow, WavLoadsAndPlaysWithoutAudioDevice)
{
    addRow(3, QStringLiteral("WAV"), makeWav(2000));
    FrmSWF* w = playLoaded(QStringLiteral("tm"), 3);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(MediaWinOpen);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("第 3 题  题目中的媒体文件"));
    EXPECT_EQ(w->tag(), QStringLiteral("3"));
    EXPECT_EQ(w->hasAudioOutput(), !QMediaDevices::audioOutputs().isEmpty());
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(QFile::exists(w->mediaFile()));
    EXPECT_TRUE(w->mediaFile().startsWith(os::privateTempDir()));
    EXPECT_TRUE(w->mediaFile().endsWith(QStringLiteral(".wav")));
    // It keeps playing (no failure, no crash) although nothing can be heard.
    QSignalSpy failed(w, &FrmSWF::failed);
    QTest::qWait(500);
    EXPECT_EQ(w->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(failed.count(), 0);
    // A sound has no picture of its own: the loudspeaker shows, not the empty video area.
    EXPECT_FALSE(w->showsPicture());
    EXPECT_TRUE(w->pictureView()->isVisible());
    EXPECT_FALSE(w->pictureView()->pixmap().isNull());
    // The bar shows the sound's length.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->timeText().endsWith(QStringLiteral("/ 0:02")); }, 5000))
        << w->timeText().toStdString();

    // Closing stops playback and removes the file.
    const QString file = w->mediaFile();
    w->close();
    EXPECT_FALSE(MediaWinOpen);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MediaWindow, PngShowsWholeWithItsProportions)
{
    addRow(1, {}, {}, QStringLiteral(".Png"), test::pngBytes(400, 100));
    FrmSWF* w = playLoaded(QStringLiteral("DA"), 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->showsPicture());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("第 1 题  答案中的媒体文件"));
    for (const QSize size : {QSize(300, 500), QSize(900, 300)}) {
        w->resize(size);
        QTest::qWait(50);
        const QRect r = w->pictureView()->pictureRect();
        EXPECT_TRUE(w->pictureView()->rect().contains(r)) << size.width();
        EXPECT_NEAR(double(r.width()) / r.height(), 4.0, 0.1) << size.width();
        // Fills one dimension of the view.
        const QSize view = w->pictureView()->size();
        EXPECT_TRUE(r.width() == view.width() || r.height() == view.height()) << size.width();
    }
}

// Without a window manager the window has no title bar: a picture and a sound each show a close control
// of the window's own, and a click on it closes the window and its file.
TEST_F(MediaWindow, ItsOwnCloseControlClosesIt)
{
    addRow(3, QStringLiteral("png"), test::pngBytes(40, 30), QStringLiteral("wav"), makeWav(500));
    for (const QString& side : {QStringLiteral("tm"), QStringLiteral("da")}) {
        FrmSWF* w = playLoaded(side, 3);
        ASSERT_NE(w, nullptr) << side.toStdString();
        ASSERT_TRUE(test::waitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        QAbstractButton* close = nullptr;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && (b->text() == QStringLiteral("关闭") || b->toolTip() == QStringLiteral("关闭")))
                close = b;
        }
        ASSERT_NE(close, nullptr) << side.toStdString() << ": no close control in the window";
        EXPECT_TRUE(w->rect().contains(QRect(close->mapTo(w, QPoint(0, 0)), close->size())));
        const QString file = w->mediaFile();
        const QPoint at = close->mapToGlobal(close->rect().center());
        test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        EXPECT_TRUE(test::waitFor([&] { return !MediaWinOpen; })) << side.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(mediaWindow(), nullptr);
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(MediaWindow, OneWindowReusedWithTheNewCaption)
{
    addRow(2, QStringLiteral("wav"), makeWav(500), QStringLiteral("png"), test::pngBytes(40, 30));
    FrmSWF* first = playLoaded(QStringLiteral("tm"), 2);
    ASSERT_NE(first, nullptr);
    const QString soundFile = first->mediaFile();

    FrmSWF* second = playLoaded(QStringLiteral("da"), 2);
    ASSERT_EQ(second, first);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("第 2 题  答案中的媒体文件"));
    EXPECT_TRUE(second->showsPicture());
    EXPECT_FALSE(QFile::exists(soundFile)); // the replaced file is gone
    EXPECT_TRUE(QFile::exists(second->mediaFile()));
}

TEST_F(MediaWindow, ClosePlayWindowOnlyForAnotherQuestion)
{
    addRow(4, QStringLiteral("png"), test::pngBytes(20, 20));
    ClosePlayWindow(4); // no window: nothing happens
    EXPECT_EQ(mediaWindow(), nullptr);

    FrmSWF* w = playLoaded(QStringLiteral("tm"), 4);
    ASSERT_NE(w, nullptr);
    ClosePlayWindow(4);
    EXPECT_EQ(mediaWindow(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(MediaWinOpen);

    const QString file = w->mediaFile();
    ClosePlayWindow(5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mediaWindow(), nullptr);
    EXPECT_FALSE(MediaWinOpen);
    EXPECT_FALSE(QFile::exists(file));

    // Closed by hand, the next command opens a new window.
    w = playLoaded(QStringLiteral("tm"), 4);
    ASSERT_NE(w, nullptr);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MediaWinOpen);
    EXPECT_EQ(mediaWindow(), nullptr);
    EXPECT_NE(playLoaded(QStringLiteral("tm"), 4), nullptr);
    EXPECT_TRUE(MediaWinOpen);
}

TEST_F(MediaWindow, UncompressedAviShowsItsPictures)
{
    addRow(7, QStringLiteral("avi"), test::aviBytes(32, 24, 10));
    FrmSWF* w = playLoaded(QStringLiteral("tm"), 7);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->hasVideo(); }, 5000));
    EXPECT_TRUE(w->videoWidget()->isVisible());
    EXPECT_FALSE(w->showsPicture());
    EXPECT_TRUE(w->mediaFile().endsWith(QStringLiteral(".avi")));
    // The video area follows the window: the bar stays, the rest is the picture.
    w->resize(500, 400);
    QTest::qWait(50);
    EXPECT_EQ(w->videoWidget()->width(), w->width());
    EXPECT_GT(w->videoWidget()->height(), w->height() / 2);
}

TEST_F(MediaWindow, AWindowDeletedWithoutACloseClearsTheFlag)
{
    addRow(8, QStringLiteral("png"), test::pngBytes(20, 20));
    addRow(9, QStringLiteral("png"), test::pngBytes(20, 20));
    ASSERT_NE(playLoaded(QStringLiteral("tm"), 8), nullptr);
    delete mediaWindow();
    EXPECT_FALSE(MediaWinOpen);
    EXPECT_EQ(mediaWindow(), nullptr);

    // A window closed for another question is deleted later; the new window it made way for stays open.
    ASSERT_NE(playLoaded(QStringLiteral("tm"), 8), nullptr);
    ClosePlayWindow(9);
    FrmSWF* next = playLoaded(QStringLiteral("tm"), 9);
    ASSERT_NE(next, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(MediaWinOpen);
    EXPECT_EQ(mediaWindow(), next);
}

TEST_F(MediaWindow, RefusedTypesWriteNoFile)
{
    const QStringList stored{QStringLiteral("SWF"), QStringLiteral("exe"), QStringLiteral("../x"),
                             QStringLiteral("a.b.mp3"), QStringLiteral("abcdefghijk")};
    const QStringList shownType{QStringLiteral("swf"), QStringLiteral("exe"), QStringLiteral("./x"),
                                QStringLiteral("a.b.mp3"), QStringLiteral("abcdefghijk")};
    for (int i = 0; i < stored.size(); ++i)
        addRow(10 + i, stored[i], QByteArray("MZ payload"));
    const QStringList before = tempFiles();
    for (int i = 0; i < stored.size(); ++i) {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        PlayMedia(doc, QStringLiteral("tm"), 10 + i);
        ASSERT_EQ(boxes.shown().size(), 1) << stored[i].toStdString();
        EXPECT_EQ(boxes.shown().first().text, kNoAssociatedProgram + QStringLiteral("\n\n") + shownType[i]);
    }
    EXPECT_EQ(tempFiles(), before);
    EXPECT_EQ(mediaWindow(), nullptr);
    EXPECT_FALSE(MediaWinOpen);
}

// A text named as a video, a sound or a picture: the window says once that it cannot play it and closes;
// the document keeps the bytes as stored.
TEST_F(MediaWindow, AFileThatCannotPlaySaysSoAndStaysStored)
{
    const QByteArray text("这不是媒体文件，只是文字。\n");
    const QStringList types{QStringLiteral("MP4"), QStringLiteral("mp3"), QStringLiteral("PNG")};
    for (int i = 0; i < types.size(); ++i)
        addRow(20 + i, types[i], text);
    for (int i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].toStdString());
        // A second answer, so that a second box fails the check below rather than the run.
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok, ui::Answer::Ok};
        PlayMedia(doc, QStringLiteral("tm"), 20 + i);
        ASSERT_TRUE(test::waitFor([&] { return !boxes.shown().isEmpty(); }, 10000)) << "no word of the failure";
        EXPECT_EQ(boxes.shown().first().text, kMediaUnplayable);
        // The player's later reports of the same file bring no second box.
        QTest::qWait(500);
        EXPECT_EQ(boxes.shown().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(mediaWindow(), nullptr);
        EXPECT_FALSE(MediaWinOpen);
        EXPECT_EQ(doc.blob(doc.idOfXh(20 + i), qvty::Blob::QuestionMedia), text);
    }
}

TEST_F(MediaWindow, NothingAttachedOrNoQuestionIsQuiet)
{
    addRow(1, QString(), QByteArray("x"), QVariant(), QVariant());
    addRow(2, QStringLiteral("png"), QVariant()); // a type without bytes
    const QStringList before = tempFiles();
    ui::ScriptedMessageBoxes boxes; // any box fails the test
    PlayMedia(doc, QStringLiteral("tm"), 1);
    PlayMedia(doc, QStringLiteral("da"), 1);
    PlayMedia(doc, QStringLiteral("tm"), 2);
    PlayMedia(doc, QStringLiteral("tm"), 99);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(tempFiles(), before);
    EXPECT_EQ(mediaWindow(), nullptr);
}

TEST_F(MediaWindow, DocumentGoesReadOnlyToTheViewer)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    addRow(6, QStringLiteral("PDF"), QByteArray("%PDF-1.4\n%%EOF\n"));
    PlayMedia(doc, QStringLiteral("tm"), 6);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    const QString path = catcher.urls.first().toLocalFile();
    EXPECT_TRUE(path.startsWith(os::privateTempDir()));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf")));
    QFile f(path);
    EXPECT_EQ(f.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4\n%%EOF\n"));
    EXPECT_EQ(mediaWindow(), nullptr);
}

} // namespace

#include "MediaWindowTest.moc"

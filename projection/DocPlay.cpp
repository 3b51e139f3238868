#include "projection/DocPlay.h"

#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/DocumentBytes.h"
#include "platform/os/Error.h"
#include "projection/FormQVTY.h"
#include "projection/ModuleWord.h"
#include "projection/wptPKG.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace quor::show {

namespace {

const QString kAnswerLead = QStringLiteral("【答案】");
constexpr int kRed = 255;

class OfficePlayPane : public PlayPane {
public:
    ~OfficePlayPane() override { close(); }

    void open(const QString& templateFile) override
    {
        close();
        CheckWord();
        m_window = new DocPlay;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->escape = [this] {
            if (escape)
                escape();
        };
        // The pane's office frame needs its native window before a document goes in.
        if (QScreen* s = m_window->screen())
            m_window->setGeometry(s->availableGeometry());
        m_window->showMaximized();
        try {
            load(templateFile);
        } catch (...) {
            // No play window without its bar: the office's frame would be left alone on the screen.
            close();
            throw;
        }
    }

    void reopen(const QString& templateFile) override
    {
        if (!m_window) {
            open(templateFile);
            return;
        }
        // The pane keeps its view for the next document; the drawing and the bar stay over the same window.
        m_damagedShown = false;
        load(templateFile);
    }

    void close() override
    {
        if (!m_window)
            return;
        m_window->escape = nullptr; // the window goes later than this pane
        if (m_window->pane().hasDocument())
            m_window->pane().close();
        m_window->close();
        m_window = nullptr;
    }

    bool isOpen() const override { return m_window && m_window->pane().hasDocument(); }

    void showQuestion(const QString& file) override
    {
        office::WordDoc doc = pane().document();
        // The body only: the template's page header and footer stay.
        m_damagedShown = !file.isEmpty() && !os::isSoundDocumentFile(file);
        if (file.isEmpty())
            doc.setText(QString());
        else if (m_damagedShown)
            doc.setText(kDamagedQuestion);
        else
            doc.insertFile(file);
        pane().setModified(false);
        // A zoom keeps the cursor in view, and the insertion leaves it in the question's first line, at its
        // end: zoomed in, only the right part of the page would show. From the start, the lines' start shows.
        try {
            pane().showStart();
        } catch (const office::OfficeGone&) {
            throw;
        } catch (const Error&) {
            // Where the view stands is no reason to fail showing the question.
        }
    }

    void appendAnswer(const QString& file, const QString& text) override
    {
        // The answer is the program's; an edit of the teacher's above it stays one.
        const bool before = pane().edited();
        putAnswer(file, text);
        if (!before)
            pane().setModified(false);
    }

    QByteArray save(QString& text) override
    {
        // The notice is not the question: saving it would replace bytes another tool may still read.
        if (m_damagedShown)
            throw Error(kDamagedQuestion);
        office::WordDoc doc = pane().document();
        return SaveDoc(doc, text);
    }

    bool edited() const override { return m_window && m_window->pane().edited(); }
    void markStored() override { pane().markStored(); }

    void setFullScreen(bool on) override { window_().setFullScreenView(on); }
    bool fullScreen() const override { return m_window && m_window->fullScreenView(); }
    void setZoom(int percent) override { pane().setZoom(percent); }
    int zoom() const override { return m_window ? m_window->pane().zoom() : 100; }

    void activate() override
    {
        if (!m_window)
            return;
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }

    QWidget* window() const override { return m_window; }

private:
    void putAnswer(const QString& file, const QString& text)
    {
        office::WordDoc doc = pane().document();
        doc.addParagraph();
        const int first = doc.paragraphCount();
        if (file.isEmpty() || !os::isSoundDocumentFile(file)) {
            doc.appendParagraph(kAnswerLead + (file.isEmpty() ? text : kDamagedQuestion), false, kRed);
            return;
        }
        doc.appendFile(file, kAnswerLead, kRed);
        // appendFile colours the answer's first paragraph; the rest of it goes red here.
        const int start = doc.paragraphRange(first + 1).start;
        doc.setColor(office::DocRange{start, doc.contentRange().end}, kRed);
    }

    void load(const QString& templateFile)
    {
        // A damaged template plays as no template: the questions still go on show.
        if (templateFile.isEmpty() || !os::isSoundDocumentFile(templateFile))
            pane().newDocument();
        else
            pane().load(templateFile);
        pane().setPageBoundaries(false);
        pane().setModified(false);
    }
    // A failed opening leaves no window: commands then fail into the error box instead of crashing.
    DocPlay& window_() const
    {
        if (!m_window)
            throw Error(QStringLiteral("没有打开的播放文档"));
        return *m_window;
    }
    office::DocPane& pane() const { return window_().pane(); }

    QPointer<DocPlay> m_window;
    bool m_damagedShown = false; // the question on show is the damaged-bytes notice
};

} // namespace

DocPlay::DocPlay(QWidget* parent)
    : QWidget(parent)
    , m_pane(new office::DocPane(this))
{
    // The page is the teacher's to edit once she clicks into it; the play window's activation (at the opening,
    // after a media window or the drawing) with the mouse resting on the page must not light its text cursor.
    m_pane->setFocusByClickOnly(true);
    setWindowTitle(kPlayTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
    m_pane->setShortcutHandler([this](const QKeySequence& key) {
        return key == QKeySequence(Qt::Key_Escape) && takeEscape();
    });
}

bool DocPlay::takeEscape()
{
    if (!m_fullScreen || !escape)
        return false;
    escape();
    return true;
}

void DocPlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && takeEscape())
        return;
    QWidget::keyPressEvent(event);
}

void DocPlay::setFullScreenView(bool on)
{
    m_fullScreen = on;
    // The full-screen state drops the frame; changing window flags would remake the native window
    // that holds the office's frame.
    // The geometry is set as well: without a window manager the states alone leave the size alone.
    if (QScreen* s = screen()) {
        setGeometry(on ? s->geometry() : s->availableGeometry());
    }
    if (on)
        showFullScreen();
    else
        showMaximized();
    m_pane->setBars(!on);
    // The full-screen view has no menu to leave it by: Esc is the program's there, the office's otherwise.
    m_pane->setProgramKeys(on ? QList<QKeySequence>{QKeySequence(Qt::Key_Escape)} : QList<QKeySequence>{});
}

std::unique_ptr<PlayPane> makeOfficePlayPane()
{
    return std::make_unique<OfficePlayPane>();
}

} // namespace quor::show

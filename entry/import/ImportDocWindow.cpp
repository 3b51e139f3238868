#include "entry/import/ImportDocWindow.h"
#include "core/windows/FileChooser.h"
#include "platform/office/PaneSet.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace quor::entry {

namespace {

// A file is one paper each time it is opened while the program runs, in this window or in a later one:
// the questions stored from it are known when it is analysed again. doc: the document it opens in now.
quint64 paperOfFile(const QString& path, quint64 doc)
{
    static QHash<QString, quint64> papers;
    const QString file = QFileInfo(path).absoluteFilePath();
    if (const auto it = papers.constFind(file); it != papers.cend())
        return *it;
    papers.insert(file, doc);
    return doc;
}

} // namespace

ImportDocWindow::ImportDocWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImportDocWindow"));
    setWindowTitle(QStringLiteral("导入试卷"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new office::DocPane(this);
    m_pane->setBars(true);
    layout->addWidget(m_pane);
    // Shown maximised; without a window manager nothing maximises it, and it would stay at a point's
    // size: its normal size fills the screen as well.
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // A window the teacher closed neither speaks nor opens its paper again at the office's end; one that held
    // no edit says nothing.
    m_panes = new office::PaneSet(this, [this] { return QList<office::DocPane*>{m_pane}; },
                                  {[this] {
                                       if (!m_panes->edited() || (m_toldElsewhere && m_toldElsewhere()))
                                           return QString();
                                       return m_file.isEmpty() ? kImportLost : kImportReopened;
                                   },
                                   [this] { officeEnded(); }});
    // The program's end asks as the window's close does, shown or not: a document left in it unsaved
    // (its import window closed) is the teacher's too.
    new ui::AtQuit(this, {}, [this] { return settleUnsaved(); });
}

office::WordDoc ImportDocWindow::document()
{
    if (m_pane->hasDocument())
        return m_pane->document();
    // A paper gone with its office comes back from its file: an empty document in its place would be
    // analysed as a paper without questions. One closed in the office stays closed.
    const office::OfficeApp& app = office::OfficeApp::instance();
    const bool wentWithOffice = m_fileOffice != 0 && (m_fileOffice != app.generation() || !app.answers());
    if (!wentWithOffice || !loadFile(m_file)) {
        m_pane->newDocument();
        m_paper = m_pane->document().documentId();
    }
    return m_pane->document();
}

void ImportDocWindow::activate()
{
    if (!isVisible())
        showMaximized();
    raise();
    activateWindow();
}

void ImportDocWindow::showForImport()
{
    showMaximized();
    document().setTitle(QStringLiteral("导入试卷"));
    m_pane->setModified(false);
    m_pane->setBars(true);
}

QString ImportDocWindow::openChosenFile()
{
    FileRequest r;
    r.kind = FileRequest::Open;
    r.title = QStringLiteral("打开文件");
    r.filter = QStringLiteral("Word文件(*.doc,*.docx;*.rtf)|*.doc;*.docx;*.rtf|");
    const QString path = chooseFile(r);
    if (path.isEmpty() || !loadFile(path))
        return {};
    m_file = path;
    m_paper = paperOfFile(path, m_pane->document().documentId());
    activate();
    return path;
}

bool ImportDocWindow::loadFile(const QString& path)
{
    // A load runs the event loop, where the office's end may be told: that tale must not load again.
    const QScopedValueRollback loading(m_loading, true);
    office::WordDoc doc;
    try {
        doc = office::WordDoc::createHidden();
        doc.insertFile(path);
        doc.setTitle(QStringLiteral("导入试卷"));
        m_pane->setDocument(doc);
        // It holds what the file holds: only the teacher's edits are asked about at its close.
        m_pane->setModified(false);
        m_fileOffice = office::OfficeApp::instance().generation();
    } catch (const std::exception& e) {
        // The office's reason goes with it: a file it cannot read and an office that failed look alike otherwise.
        const QString why = ui::ErrorScope::describe(e);
        try {
            if (!doc.isNull() && !(m_pane->hasDocument() && m_pane->document().documentId() == doc.documentId()))
                doc.close();
        } catch (...) {
        }
        ui::tellError(e, QStringLiteral("打开文件出错！\r\n") + path + QStringLiteral("\r\n") + why);
        return false;
    }
    return true;
}

void ImportDocWindow::officeEnded()
{
    // A load running, or a use since (a retried analysis), opens it again; a close meanwhile keeps it closed.
    if (!isVisible() || m_loading || m_pane->hasDocument())
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load/FormDRSJ"), [&] {
        document().setTitle(QStringLiteral("导入试卷"));
        m_pane->setModified(false);
    });
}

void ImportDocWindow::keepAbove(QWidget* importWindow)
{
    m_above = importWindow;
    if (!importWindow)
        return;
    winId();
    importWindow->winId();
    importWindow->windowHandle()->setTransientParent(windowHandle());
}

bool ImportDocWindow::settleUnsaved()
{
    bool modified = false;
    try {
        modified = m_pane->hasDocument() && m_pane->isModified();
    } catch (const std::exception&) {
        return true; // an office that no longer answers holds nothing to keep
    }
    if (!modified)
        return true;
    QString title = windowTitle();
    try {
        title = m_pane->document().title();
    } catch (const std::exception&) {
    }
    const ui::Answer a = ui::MsgBox(QStringLiteral("是否保存对文档“") + title + QStringLiteral("”所作的修改？"),
                                    ui::Buttons::SaveDiscardCancel, ui::Icon::Question, QStringLiteral("导入试卷"));
    if (a != ui::Answer::Yes)
        return a == ui::Answer::No;
    QString path = m_pane->document().ownFile();
    if (path.isEmpty()) {
        path = chooseFile({FileRequest::Save, QStringLiteral("保存文件 - ") + title,
                           QStringLiteral("Word文件(*.doc)|*.doc|"), QString()});
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive))
            path += QStringLiteral(".doc");
    }
    try {
        m_pane->document().keepAs(path);
    } catch (const std::exception& e) {
        ui::tellError(e, ui::ErrorScope::describe(e) + QStringLiteral("\r\n") + path);
        return false;
    }
    return true;
}

void ImportDocWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    // As the office closes a document: unsaved edits are asked about, 取消 keeps it open.
    if (!settleUnsaved() || (m_closeCheck && !m_closeCheck()))
        return;
    try {
        m_pane->close();
    } catch (const std::exception&) {
    }
    hide();
    // Its commands work on this document only: the import window goes with it.
    if (m_above)
        m_above->close();
}

void ImportDocWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The import window minimised itself for the entry window: with the document it comes back, since
    // its commands are the only way on from here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_above && m_above->isMinimized()) {
        m_above->showNormal();
        m_above->raise();
    }
}

} // namespace quor::entry

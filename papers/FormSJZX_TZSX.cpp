#include "papers/FormSJZX_TZSX.h"

#include "core/bank/MDLWord.h"
#include "core/windows/FormJDT.h"
#include "papers/OrderDoc.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace quor::papers {

Paper TZSXPaper;

namespace {

// Designed size of the window and of the grid, twips.
const int kFormWidth = 4200;
const int kFormHeight = 6600;
const int kGridHeight = 3900;
const int kMargin = 30;
const int kRightGap = 400; // from the screen's right edge
const int kTickMs = 3000;

void fillTZSXPaper(const QString& paper, int size, const std::vector<OrderEntry>& entries)
{
    TZSXPaper.assign(size_t(qMax<int>(size, int(entries.size()))) + 1, PaperItem{});
    TZSXPaper[0].name = paper;
    TZSXPaper[0].bigNo = qint16(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        PaperItem& e = TZSXPaper[k + 1];
        e.bigNo = qint16(entries[k].bigNo);
        e.values[colId] = entries[k].id;
        e.values[colType] = entries[k].type;
    }
}

} // namespace

QString RepeatedText(qint64 id)
{
    return QStringLiteral("库编号为 ") + QString::number(id) + QStringLiteral(" 题目与前面的题目重复！");
}

FormSJZX_TZSX::FormSJZX_TZSX(office::WordDoc doc, std::vector<OrderRow> rows, QString paper, QWidget* parent)
    : QDialog(parent), m_doc(std::move(doc)), m_rows(std::move(rows)), m_paper(std::move(paper))
{
    setWindowTitle(kTZSXCaption);
    // Above every window, Writer's included, so the list stays in sight while the user edits there.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(ui::twipsToPx(kFormWidth), ui::twipsToPx(kFormHeight));

    MSFlexGrid1 = new ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setCols(3);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("序号"));
    MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("大题"));
    MSFlexGrid1->setTextMatrix(0, 2, QStringLiteral("题型"));
    for (int c = 0; c < 3; ++c)
        MSFlexGrid1->setColAlignment(c, ui::FlexGrid::AlignCenterCenter);
    MSFlexGrid1->setMergeCol(1, true);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { ShowTiXX(); });
    Form_Resize();
}

FormSJZX_TZSX::~FormSJZX_TZSX() = default;

void FormSJZX_TZSX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_loaded)
        return;
    m_loaded = true;
    // At the right edge of the screen, vertically centred.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        move(a.right() + 1 - ui::twipsToPx(kRightGap) - frameGeometry().width(),
             a.top() + (a.height() - frameGeometry().height()) / 2);
    }
    // The document is shown at once, the first pass runs, then one every tick.
    ShowOrderDocument(m_doc);
    QTimer::singleShot(0, this, [this] {
        ShowTiXX();
        if (!m_finished)
            Timer1->start();
    });
}

void FormSJZX_TZSX::ShowTiXX()
{
    if (m_busy || m_finished)
        return;
    if (IsWordClosed(m_doc)) {
        close();
        if (onDocumentGone)
            onDocumentGone();
        return;
    }
    m_busy = true;
    const bool ticking = Timer1->isActive();
    Timer1->stop();
    if (readDoc() && m_last.problem == OrderProblem::Repeated) {
        // The list keeps the previous pass; the copy is pointed out in Writer.
        ui::MsgBox(RepeatedText(m_last.problemId));
        try {
            m_doc.selectParagraph(m_last.problemParagraph);
            m_doc.toFront();
        } catch (const std::exception&) {
            // The document went meanwhile: the next pass closes the window.
        }
    }
    m_busy = false;
    if (ticking && !m_finished)
        Timer1->start();
}

bool FormSJZX_TZSX::readDoc()
{
    OrderPass pass;
    quint64 seen = 0;
    bool ran = false;
    // A failed read that the user skips or cancels leaves the last pass standing.
    ui::ErrorScope::run(kTZSXProc, [&](ui::ErrorScope& s) {
        ran = s.step([&] {
            // Marker lines the pass renumbers are changes of its own: the pass runs again over them, so
            // that the count it read before its text covers the document as it leaves it.
            for (int round = 0; round < 3; ++round) {
                seen = m_doc.editCount();
                pass = PassOverDoc(m_doc, m_rows);
                if (pass.rewrites.empty())
                    break;
            }
        });
    });
    if (!ran)
        return false;
    m_last = pass;
    m_passed = true;
    m_seen = pass.rewrites.empty() ? seen : 0;
    if (pass.problem != OrderProblem::Repeated) {
        fillTZSXPaper(m_paper, int(m_rows.size()), pass.entries);
        showList(pass.entries);
    }
    return true;
}

bool FormSJZX_TZSX::outdated() const
{
    return !m_readAtClose && m_doc.editCount() > m_seen;
}

void FormSJZX_TZSX::showList(const std::vector<OrderEntry>& entries)
{
    const bool redraw = MSFlexGrid1->redraw();
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setRows(int(entries.size()) + 1);
    for (int k = 1; k <= int(entries.size()); ++k) {
        const OrderEntry& e = entries[size_t(k - 1)];
        MSFlexGrid1->setTextMatrix(k, 0, QString::number(k));
        MSFlexGrid1->setTextMatrix(k, 1, QString::number(e.bigNo));
        MSFlexGrid1->setTextMatrix(k, 2, e.type);
    }
    MSFlexGrid1->setRedraw(redraw);
    Text1->setPlainText(OrderSummary(entries));
}

void FormSJZX_TZSX::Form_Resize()
{
    if (isMinimized())
        return;
    const int w = ui::pxToTwips(width()), h = ui::pxToTwips(height());
    const int inner = qMax(0, w - 2 * kMargin);
    MSFlexGrid1->setGeometry(ui::twipsToPx(kMargin), ui::twipsToPx(kMargin), ui::twipsToPx(inner),
                             ui::twipsToPx(kGridHeight));
    const int textTop = kMargin + kGridHeight + 2 * kMargin;
    Text1->setGeometry(ui::twipsToPx(kMargin), ui::twipsToPx(textTop), ui::twipsToPx(inner),
                       ui::twipsToPx(qMax(0, h - kMargin - textTop)));
    // Three columns of equal width.
    const int col = int(std::nearbyint((ui::pxToTwips(MSFlexGrid1->width()) - 300) / 3.0));
    for (int c = 0; c < 3; ++c)
        MSFlexGrid1->setColWidth(c, qMax(0, col));
}

void FormSJZX_TZSX::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void FormSJZX_TZSX::docToFront()
{
    if (m_busy)
        return;
    try {
        m_doc.toFront();
    } catch (const std::exception&) {
        // Gone: the next pass closes the window.
    }
}

void FormSJZX_TZSX::mouseReleaseEvent(QMouseEvent* e)
{
    QDialog::mouseReleaseEvent(e);
    docToFront();
}

bool FormSJZX_TZSX::event(QEvent* e)
{
    const bool r = QDialog::event(e);
    // Activating the window hands the focus back to Writer, where the work is.
    if (e->type() == QEvent::WindowActivate && m_loaded && !m_finished)
        QTimer::singleShot(0, this, [this] { docToFront(); });
    return r;
}

void FormSJZX_TZSX::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    Timer1->stop();
    // The order handed over is the document's as it is now, not as the last tick found it; a pass
    // that is running (its box open) is recent enough.
    if (!m_busy && !IsWordClosed(m_doc)) {
        m_busy = true;
        m_readAtClose = readDoc();
        m_busy = false;
    }
    if (onClose)
        onClose(*this);
}

void FormSJZX_TZSX::closeEvent(QCloseEvent* e)
{
    finish();
    QDialog::closeEvent(e);
}

void FormSJZX_TZSX::done(int r)
{
    finish();
    QDialog::done(r);
}

bool DelTiMuFromDoc(OpenBank& bank, const FormSJZX_TZSX& monitor)
{
    const OrderPass& pass = monitor.lastPass();
    if (monitor.passed() && monitor.outdated()) {
        ui::MsgBox(kOutdatedOrderText);
        return false;
    }
    if (!monitor.passed() || !pass.complete()) {
        ui::MsgBox(kRepeatedOrderText);
        return false;
    }
    if (ui::MsgBox(kSaveOrderText, ui::Buttons::OkCancel, ui::Icon::None, kSaveOrderTitle) != ui::Answer::Ok)
        return false;
    bool written = false;
    ui::ErrorScope::run(kDelTiMuProc, [&] {
        ApplyOrder(bank, monitor.rows(), pass.entries);
        written = true;
    });
    return written;
}

void WordPaiXu(OpenBank& bank, QWidget* parent, const ui::FlexGrid& grid, const QString& paper,
               const std::function<void(const QString&)>& reload)
{
    std::vector<OrderRow> rows;
    office::WordDoc* doc = nullptr;
    const bool ready = ui::ErrorScope::run(QStringLiteral("Private Sub Command5_Click/FormSJZX"), [&] {
        rows = OrderRowsFromGrid(bank, grid, paper);
        for (const OrderRow& r : rows) {
            if (r.id.key <= 0)
                throw Error(QStringLiteral("试卷的题目没有组卷记录，不能调整顺序"));
        }
        doc = &OrderDocument();
    });
    if (!ready || !doc)
        return;

    {
        FormJDT progress(parent);
        progress.ProgressBar1->setRange(1, qMax(1, int(rows.size())));
        progress.show();
        DocFetch rec; // the panes' record stays theirs
        BuildOrderDoc(*doc, rows, rec, QuietFetcher(bank), [&](int i) {
            progress.setProgress(i, QStringLiteral("生成Word文档  ") + QString::number(i * 100 / qMax<int>(1, int(rows.size()))) +
                                        QStringLiteral("%"));
        });
    }

    // The progress window gave the front back to the window the command came from (a maximised 试卷中心
    // covers the whole screen): the document to order comes above it.
    try {
        doc->toFront();
    } catch (const std::exception&) {
        // The monitor finds the document gone.
    }
    FormSJZX_TZSX monitor(*doc, std::move(rows), paper, parent);
    bool written = false;
    monitor.onClose = [&](FormSJZX_TZSX& m) { written = DelTiMuFromDoc(bank, m); };
    monitor.onDocumentGone = [parent] {
        if (parent)
            parent->show();
    };
    monitor.exec();
    if (written && reload)
        reload(paper);
}

} // namespace quor::papers

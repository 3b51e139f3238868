// Inserting the selected question into the user's own document, replacing a question of the paper
// under review in the paper centre, and adding the questions' knowledge points to the list table.
#include <QScopeGuard>
#include "browse/FormTiShi.h"
#include "browse/Formmain.h"
#include "core/links/PaperCentreLinks.h"

#include "core/bank/MDLWord.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/MdlTree.h"
#include "core/bank/OpenBank.h"
#include "core/bank/PaperReplace.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/BankBoxes.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/office/MadeDocs.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>

namespace quor {

using ui::ErrorScope;
using ui::MsgBox;

namespace {

QString cellText(const ui::FlexGrid& grid, int row, int col)
{
    if (row < 0 || row >= grid.rows() || col < 0 || col >= grid.cols())
        return {};
    return grid.textMatrix(row, col);
}

// The number in front of an inserted question (settings entry 34): 1 its 库编号, 2 a running number
// from the start value before the first comma, 3 its 题号 or else the text after that comma.
// counter is the running number, seeded whenever it is 0.
QString insertNumber(const ui::FlexGrid& grid, int row, qint64 id, int& counter)
{
    const QString mode = SettingText(DFTSet[cChaRuTiHao].value1);
    const QString value2 = SettingText(DFTSet[cChaRuTiHao].value2);
    const int comma = value2.indexOf(QLatin1Char(','));
    if (mode == QLatin1String("1"))
        return QString::number(id);
    if (mode == QLatin1String("2")) {
        if (counter == 0)
            counter = int(db::val(comma < 0 ? value2 : value2.left(comma))) - 1;
        return QString::number(++counter);
    }
    if (mode == QLatin1String("3")) {
        const QString number = cellText(grid, row, colQuestionNo);
        if (!number.isEmpty())
            return number;
        return comma < 0 ? QString() : value2.mid(comma + 1);
    }
    return {};
}

// The information behind the number (settings entry 36): value1 1 switches it on; the first part of
// value2 says what it holds, 1 the question's source, 2 the grid columns of the four parts behind it
// (−1 none), their texts joined directly.
QString insertInformation(const ui::FlexGrid& grid, int row)
{
    const SettingPair& e = DFTSet[cChaRuTiMuXinXi];
    if (SettingNumber(e.value1) != 1)
        return {};
    const QStringList parts = SettingText(e.value2).split(QLatin1Char(','));
    const double kind = db::val(parts.value(0));
    if (kind == 1)
        return cellText(grid, row, colSource);
    if (kind != 2)
        return {};
    QString info;
    for (int k = 1; k <= 4; ++k) {
        const double col = db::val(parts.value(k));
        if (col >= 0)
            info += cellText(grid, row, int(col));
    }
    return info;
}

bool filesMissing(const DocFetch& rec)
{
    if (!QFile::exists(rec.tiFile))
        return true;
    return rec.daText.isEmpty() && !rec.daFile.isEmpty() && !QFile::exists(rec.daFile);
}

} // namespace

void Formmain::WireInsert()
{
    WireActions({
        {mtChaRuWord, &Formmain::mtChaRuWord_Click},
        {msChaRuWord, &Formmain::mtChaRuWord_Click},
        {MT_THTM, &Formmain::MT_THTM_Click},
        {msSouSuoXinXi, &Formmain::msSouSuoXinXi_Click},
    });
    // The replacement is offered while the paper centre has a row picked.
    connect(Fmenu, &QMenu::aboutToShow, this, [this] { MT_THTM->setVisible(m_paper.ReplaceRow > 0); });
    Notice = [this](const QString& text) { FormTiShi::instance().fit(text, this); };
}

void Formmain::mtChaRuWord_Click()
{
    const int row = SelGridRow;
    const qint64 id = GridQuestionId(row);
    if (id == 0)
        return;
    bool inserted = false;
    bool made = false;
    QString answerFault;
    ErrorScope::run(QStringLiteral("Private Sub mtChaRuWord_Click()") + kUnit, [&](ErrorScope& s) {
        const auto newDocument = [&] {
            StartWord();
            DocInsert = office::WordDoc::createVisible();
            office::madeOnScreen(DocInsert, kInsertedWhat);
            SetWordBars(DocInsert, true);
            UserDocUnsaved = true;
            made = true;
        };
        s.step([&] {
            if (!UserDocUnsaved)
                newDocument();
        });
        // The user closed it (or paper generation set the flag before any document was made).
        s.step([&] {
            if (IsWordClosed(DocInsert)) {
                newDocument();
                DocInsert.maximize();
            }
        });

        // The insertion names a damaged answer once at its end; the preview keeps quiet about it.
        s.step([&] {
            PreviewFaultQuiet = true;
            const auto loud = qScopeGuard([this] { PreviewFaultQuiet = false; });
            XianShiTi();
        });
        // The preview's fetch unless the preview is not following the grid; its files are fetched
        // again when another fetch has cleared the working folder since.
        DocFetch own;
        DocFetch& rec = PreviewFetch.id == id ? PreviewFetch : own;
        s.step([&] {
            if (rec.id == id && filesMissing(rec))
                rec.id = 0;
            if (rec.id != id)
                GetDocInBox(m_bank, rec, id, QStringLiteral("tmp"));
        });

        QString heading;
        s.step([&] {
            const QString number = insertNumber(*MSFlexGrid1, row, id, InsertCounter);
            const QString info = insertInformation(*MSFlexGrid1, row);
            heading = info.isEmpty() ? number + QLatin1Char('.')
                                     : number + QStringLiteral(".(") + info + QLatin1Char(')');
        });

        // The question in a new last paragraph, the heading in front of its first paragraph.
        s.step([&] { DocInsert.insertParagraphAfter(DocInsert.paragraphCount()); });
        int p = 0;
        s.step([&] { p = DocInsert.paragraphCount(); });
        const bool questionIn = s.step([&] { DocInsert.insertFile(rec.tiFile, p, office::Place::Replace); });
        const bool headingIn = s.step([&] { DocInsert.insertBefore(DocInsert.paragraphRange(p), heading); });
        inserted = questionIn && headingIn;

        // As in a generated paper: no answer, no label; a damaged one is said once the question stands.
        if (HasAnswer(rec))
            s.step([&] { AppendAnswer(DocInsert, rec, QStringLiteral("答案："), -1, -1); });
        answerFault = rec.daFault;

        s.step([&] {
            int last = row;
            const QuietGrid quiet(this);
            SelRowS(*MSFlexGrid1, row, last);
        });
        s.step([&] { ErrorScope::run(kUseRecProc, [&] { UseRec(m_bank, id); }); });
    });
    // Confirmed only once the question stands in the document.
    if (inserted) {
        // The activation reaches the window manager at its own pace, now and then after the new document's
        // raise: a new document keeps the front.
        FormTiShi::instance().fit(QStringLiteral("题目   ") + QString::number(id) + QStringLiteral("    已插入到Word"),
                                  this, !made);
        if (!answerFault.isEmpty())
            MsgBox(kNotInserted + QStringLiteral("\n\n库编号为：%1 的试题的答案：%2").arg(id).arg(answerFault));
    }
    // A new document opened behind the main window, which the preview, the notice and a box bring to the
    // front again: it comes above it last, once; later insertions leave the teacher in the main window.
    if (made)
        ErrorScope::run(QStringLiteral("Private Sub mtChaRuWord_Click()") + kUnit, [&] { DocInsert.toFront(); });
}

void Formmain::MT_THTM_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub MT_THTM_Click()") + kUnit, [&](ErrorScope& s) {
        const PaperCentreLinks& centre = paperCentreLinks();
        if (!centre.ready()) {
            MsgBox(QStringLiteral("试卷中心没有打开！"));
            return;
        }
        if (m_paper.ReplaceRow <= 0)
            return;
        s.step([&] { centre.focus(); });
        const qint64 id = GridQuestionId(SelGridRow);
        if (id == 0)
            return;
        bool inPaper = true;
        if (!s.step([&] { inPaper = centre.CTJC(id); }) || inPaper)
            return;

        QStringList cells;
        for (int k = 0; k < TimuColumnCount; ++k)
            cells << cellText(*MSFlexGrid1, SelGridRow, k);
        cells[colCustom4] += QLatin1Char(',') + cells[colId] + QLatin1Char('\'');
        // Stored first: the paper centre's grid shows the new question only once the paper holds it.
        bool stored = false;
        s.step([&] {
            stored = StoreReplacement(m_bank, centre.CurPaper(), centre.OldID(), cells);
            if (!stored)
                MsgBox(kReplaceFailed);
        });
        if (stored)
            s.step([&] { centre.TiHuanTiMu(m_paper.ReplaceRow, cells); });
    });
}

void Formmain::msSouSuoXinXi_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub msSouSuoXinXi_Click()") + kUnit, [&](ErrorScope& s) {
        if (!s.step([&] { UpdateKnowledgePoints(m_bank); }))
            return;
        MsgBox(QStringLiteral("更新知识点完毕！"));
    });
}

} // namespace quor

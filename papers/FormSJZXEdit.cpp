// The paper centre's editing commands: saving the panes, moving rows, deleting rows or a paper,
// replacing a question (directly, or from the main window through CTJC and TiHuanTiMu), the format
// dialog, generation, the bars of the panes and the copy of the grid into a workbook.
#include "papers/FormSJZX.h"

#include "assembly/FormSJGS.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MDLWord.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/MdlTree.h"
#include "core/bank/PaperReplace.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "papers/ElectronicPaper.h"
#include "papers/FormSJZX_TZSX.h"
#include "papers/PaperGenerate.h"
#include "papers/PaperLoad.h"
#include "papers/PaperTrees.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/office/DocPane.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace quor::papers {

namespace {

QString proc(const char* name) { return QStringLiteral("Private Sub %1/FormSJZX").arg(QLatin1String(name)); }

qint64 cellNumber(const ui::FlexGrid& grid, int row, int col) { return qint64(db::val(grid.textMatrix(row, col))); }

} // namespace

// ---------------------------------------------------------------- saves

int FormSJZX::rowOfQuestion(qint64 id) const
{
    for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
        if (cellNumber(*MSFlexGrid1, r, kFirstTimuCol) == id)
            return r;
    }
    return 0;
}

bool FormSJZX::saveDoc(bool answer)
{
    // The panes' question, never the number in row ClickRow: a move may have put another question there.
    const qint64 id = SJZXDocFetch.id;
    if (id <= 0 || (answer ? DocSJZXDa : DocSJZXTi).isNull()) {
        ui::MsgBox(kNothingToSave);
        return false;
    }
    const QString kind = answer ? QStringLiteral("da") : QStringLiteral("ti");
    bool stored = false;
    ui::ErrorScope::run(answer ? proc("Command1_Click") : proc("Command4_Click"), [&](ui::ErrorScope& s) {
        QString text;
        bool officeGone = false;
        const bool saved = s.step([&] {
            try {
                SaveDoc(m_bank, answer ? DocSJZXDa : DocSJZXTi, id, kind, text, true, SJZXDocFetch);
            } catch (const office::OfficeGone&) {
                // Nothing to retry: the office's end says what was lost (HeldEdits).
                officeGone = true;
            }
        });
        if (!saved || officeGone)
            return;
        stored = true;
        // At what the store wrote: what was typed during or after it stays an edit.
        MarkPaneStored(answer ? hWndSJZXDa : hWndSJZXTi);
        ui::MsgBox(SavedDocMessage(id, kind));
        const int col = kFirstTimuCol + (answer ? int(colAnswerText) : int(colQuestionText));
        for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
            if (cellNumber(*MSFlexGrid1, r, kFirstTimuCol) == id)
                MSFlexGrid1->setTextMatrix(r, col, text);
        }
    });
    return stored;
}

void FormSJZX::Command4_Click() { saveDoc(false); }

void FormSJZX::Command1_Click() { saveDoc(true); }

// ---------------------------------------------------------------- buttons

office::SheetDoc FormSJZX::Command2_Click()
{
    // A workbook that cannot be made or filled is passed over.
    return MFGToExcel(*MSFlexGrid1);
}

void FormSJZX::Command5_Click()
{
    if (ShowsWholePaper() || CurPaper.isEmpty())
        return;
    // The monitor is modal; the order it applies comes back as the paper loaded again.
    WordPaiXu(m_bank, this, *MSFlexGrid1, CurPaper, [this](const QString& paper) { LoadAssembledPaper(paper); });
}

void FormSJZX::Command6_Click()
{
    // An empty grid still makes a file: the marker row alone.
    ElectronicPaperCommand(m_bank, EPaperRowsFromGrid(*MSFlexGrid1));
}

void FormSJZX::Command8_Click()
{
    if (m_paper.SJZXPaper.empty()) {
        ui::MsgBox(kNoPaper);
        return;
    }
    // Modal: no other paper can load underneath and receive this format.
    m_paper.ZJMode = QStringLiteral("SJZX");
    const PaperItem before = m_paper.SJZXPaper[0];
    if (FormSJGS::showModal(this, m_paper.SJZXPaper) != QDialog::Accepted)
        return;
    // The numerals follow the new style, so generation prints them in it.
    ui::ErrorScope::run(proc("Command8_Click"),
                        [&] { RenumberBigQuestions(*MSFlexGrid1, before, m_paper.SJZXPaper[0]); });
}

void FormSJZX::Command3_Click()
{
    GenerateFromGrid(m_bank, m_paper, *MSFlexGrid1);
}

void FormSJZX::Command7_Click()
{
    const bool show = Command7->text() != kHideBars;
    Command7->setText(show ? kHideBars : kShowBars);
    ui::ErrorScope::run(proc("Command7_Click"), [&](ui::ErrorScope& s) {
        if (hWndSJZXTi || hWndSJZXDa) {
            s.step([&] { SetWordBars(hWndSJZXTi, show); });
            s.step([&] { SetWordBars(hWndSJZXDa, show); });
        } else {
            s.step([&] {
                if (!DocSJZXTi.isNull())
                    SetWordBars(DocSJZXTi, show);
            });
            s.step([&] {
                if (!DocSJZXDa.isNull())
                    SetWordBars(DocSJZXDa, show);
            });
        }
    });
}

// ---------------------------------------------------------------- moves

void FormSJZX::Command9_Click()
{
    const int top = std::min(SelTop, SelBottom);
    const int bottom = std::max(SelTop, SelBottom);
    if (top < 2 || bottom >= MSFlexGrid1->rows())
        return;
    // A block never leaves its big question.
    if (MSFlexGrid1->textMatrix(top, 2) != MSFlexGrid1->textMatrix(top - 1, 2))
        return;
    ui::ErrorScope::run(proc("Command9_Click"), [&] {
        SelTop = top;
        SelBottom = bottom;
        MoveMFGData(*MSFlexGrid1, SelTop, SelBottom, 1);
        ReNewXuHao(*MSFlexGrid1);
    });
}

void FormSJZX::Command10_Click()
{
    const int top = std::min(SelTop, SelBottom);
    const int bottom = std::max(SelTop, SelBottom);
    const int last = MSFlexGrid1->rows() - 1;
    if (top < 1 || bottom == 0 || bottom >= last)
        return;
    if (MSFlexGrid1->textMatrix(bottom, 2) != MSFlexGrid1->textMatrix(bottom + 1, 2))
        return;
    ui::ErrorScope::run(proc("Command10_Click"), [&] {
        SelTop = top;
        SelBottom = bottom;
        MoveMFGData(*MSFlexGrid1, SelTop, SelBottom, -1);
        ReNewXuHao(*MSFlexGrid1);
    });
}

// ---------------------------------------------------------------- deletes

void FormSJZX::mDelTiMu_Click()
{
    if (ShowsWholePaper() || CurPaper.isEmpty())
        return;
    const int top = std::max(1, std::min(SelTop, SelBottom));
    const int bottom = std::min(MSFlexGrid1->rows() - 1, std::max(SelTop, SelBottom));
    if (top > bottom)
        return;
    const QList<qint64> keys = PickedRowKeys(*MSFlexGrid1, top, bottom);
    const int n = bottom - top + 1;
    if (ui::MsgBox(QStringLiteral("确定要从试卷中删除选中的 %1 道题目吗？").arg(n), ui::Buttons::OkCancel,
                   ui::Icon::Question)
        != ui::Answer::Ok)
        return;
    bool deleted = false;
    ui::ErrorScope::run(proc("mDelTiMu_Click"), [&](ui::ErrorScope& s) {
        s.step([&] {
            DeletePaperRows(m_bank, keys);
            deleted = true;
        });
    });
    if (deleted)
        LoadAssembledPaper(CurPaper);
}

void FormSJZX::mDelSJ_Click()
{
    QTreeWidgetItem* node = m_menuNode;
    QTreeWidget* tree = m_menuTree;
    if (!node || !tree)
        return;
    const QString name = node->text(0);
    // Which kind the node names: its tree tells, and in the search tree its group.
    bool assembled = tree == TreeView1;
    if (tree == TreeView3)
        assembled = node->parent() && node->parent()->text(0) == kMyPapers;
    if (ui::MsgBox(QStringLiteral("你确实要删除试卷《") + name + QStringLiteral("》吗？删除后不可恢复！！！"),
                   ui::Buttons::OkCancel, ui::Icon::None, kDeletePaperTitle)
        != ui::Answer::Ok)
        return;
    bool deleted = false;
    ui::ErrorScope::run(proc("mDelSJ_Click"), [&](ui::ErrorScope& s) {
        s.step([&] {
            if (assembled)
                DeleteAssembledPaper(m_bank, name);
            else
                DeletePaperSource(m_bank, ValueCondition(QStringLiteral("试题来源"), name));
            deleted = true;
        });
    });
    if (!deleted)
        return;
    m_menuNode = nullptr;
    m_menuTree = nullptr;
    delete node;
    const bool shown = name == CurPaper && (assembled ? !ShowsWholePaper() : ShowsWholePaper());
    if (shown) {
        // The paper shown is gone: nothing of it may stay to be saved or generated.
        clearShownPaper();
        setWindowTitle(kSJZXCaption);
        updateCommands();
    }
}

// ---------------------------------------------------------------- replacements

bool FormSJZX::CTJC(qint64 id) const { return id > 0 && rowOfQuestion(id) > 0; }

qint64 FormSJZX::OldID() const
{
    if (m_paper.ReplaceRow <= 0 || m_paper.ReplaceRow >= MSFlexGrid1->rows())
        return 0;
    return RowId(*MSFlexGrid1, m_paper.ReplaceRow).storedId;
}

void FormSJZX::TiHuanTiMu(int row, const QStringList& cells)
{
    if (row <= 0 || row >= MSFlexGrid1->rows())
        return;
    for (int f = 0; f < TimuColumnCount && f < cells.size(); ++f)
        MSFlexGrid1->setTextMatrix(row, kFirstTimuCol + f, cells[f]);
    // The row stands for its new question from now on: a second replacement takes that one out.
    PaperRowId id = RowId(*MSFlexGrid1, row);
    id.storedId = qint64(db::val(cells.value(0)));
    SetRowId(*MSFlexGrid1, row, id);
    ClickRow = row;
    XianShiTiSJ();
}

void FormSJZX::mZJTH_Click()
{
    if (ShowsWholePaper() || CurPaper.isEmpty() || ClickRow <= 0 || ClickRow >= MSFlexGrid1->rows())
        return;
    const int row = ClickRow;
    ui::ErrorScope::run(proc("mZJTH_Click"), [&](ui::ErrorScope& s) {
        QList<QStringList> candidates;
        s.step([&] {
            db::Recordset rs;
            rs.open(m_bank.DBCn,
                    db::Query{QStringLiteral("select * from timu where 章=? and 节=? and 题型=? order by 库编号"),
                              {MSFlexGrid1->textMatrix(row, 7), MSFlexGrid1->textMatrix(row, 8),
                               MSFlexGrid1->textMatrix(row, 11)}});
            for (; !rs.eof(); rs.moveNext()) {
                QStringList f;
                for (int i = 0; i < TimuColumnCount; ++i)
                    f << (rs.value(i).isNull() ? QString() : rs.value(i).toString());
                candidates << f;
            }
        });
        if (candidates.isEmpty()) {
            ui::MsgBox(kNoCandidate);
            return;
        }
        for (QStringList cells : candidates) {
            const qint64 n = qint64(db::val(cells[0]));
            if (CTJC(n))
                continue;
            cells[TimuColumnCount - 1] += QLatin1Char(',') + cells[0] + QLatin1Char('\'');
            // Stored first; the grid shows the new question only once the paper holds it.
            bool stored = false;
            if (!s.step([&] { stored = StoreReplacement(m_bank, CurPaper, RowId(*MSFlexGrid1, row).storedId, cells); }))
                return;
            if (!stored) {
                ui::MsgBox(kReplaceFailed);
                return;
            }
            TiHuanTiMu(row, cells);
            return;
        }
    });
}

void FormSJZX::MLLTH_Click()
{
    if (focusMainWindowHook())
        focusMainWindowHook()();
}

} // namespace quor::papers

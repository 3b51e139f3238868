// The paper view: showing a paper's question or answer, saving the view back, deleting papers.
// The window keeps what the view holds, so a save stores only the document the save mode names.
#include "papers/FormSJK.h"

#include "core/bank/MDLWord.h"
#include "core/bank/OpenBank.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/office/DocPane.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QFile>
#include <QPushButton>

namespace quor {

using ui::ErrorScope;

namespace {

const QString kUnit = QStringLiteral("/FormSJK");

bool fileThere(const QString& path)
{
    return !path.isEmpty() && QFile::exists(path);
}

} // namespace

void FormSJK::ClearView(ViewHolds holds)
{
    Holds = holds;
    if (!DocSJK)
        return;
    ErrorScope::run(QStringLiteral("Private Sub ClearView()") + kUnit, [&] {
        if (!DocSJK->hasDocument())
            DocSJK->newDocument();
        DocSJK->document().setText(QString());
    });
    ViewUnedited();
}

void FormSJK::ViewUnedited()
{
    try {
        if (DocSJK && DocSJK->hasDocument())
            DocSJK->setModified(false);
    } catch (const std::exception&) {
    }
}

bool FormSJK::LoadView(const QString& path, ViewHolds holds)
{
    if (!DocSJK) {
        Holds = holds;
        return true;
    }
    const bool ok = ErrorScope::run(QStringLiteral("Private Sub LoadView()") + kUnit, [&] {
        DocSJK->load(path);
        DocSJK->setBars(false);
        DocSJK->setPageBoundaries(false);
    });
    if (ok && DocSJK->hasDocument()) {
        Holds = holds;
        ViewUnedited();
        return true;
    }
    // The view must never keep another document under this mode.
    ClearView(ViewHolds::Nothing);
    return false;
}

void FormSJK::SetViewText(const QString& text, ViewHolds holds)
{
    Holds = holds;
    if (!DocSJK)
        return;
    const bool ok = ErrorScope::run(QStringLiteral("Private Sub SetViewText()") + kUnit, [&] {
        if (!DocSJK->hasDocument())
            DocSJK->newDocument();
        DocSJK->document().setText(text);
    });
    if (!ok)
        ClearView(ViewHolds::Nothing);
    else
        ViewUnedited();
}

void FormSJK::OfficeEnded()
{
    SjkDocFetch.id = 0;
    ClearView(ViewHolds::Nothing);
    XianShiTi();
}

void FormSJK::XianShiTi()
{
    if (ClickRow <= 0 || ClickRow >= MSFlexGrid1->rows())
        return;
    const qint64 id = PaperOfRow(ClickRow);
    if (id <= 0 || id == SjkDocFetch.id)
        return;
    bool ok = false;
    SjkDocFetch.msg.clear();
    ErrorScope::run(QStringLiteral("Public Sub XianShiTi()") + kUnit,
                    [&] { ok = GetDocSJ(m_bank, SjkDocFetch, id, QStringLiteral("test")); });
    Command15->setText(kSaveQuestionCaption);
    if (!ok) {
        // Nothing of another paper may stay under this paper's number; the next click tries again.
        ClearView(ViewHolds::Nothing);
        SjkDocFetch.id = 0;
        if (!SjkDocFetch.msg.isEmpty())
            ui::MsgBox(SjkDocFetch.msg);
        return;
    }
    if (fileThere(SjkDocFetch.tiFile))
        LoadView(SjkDocFetch.tiFile, ViewHolds::Question);
    else
        ClearView(ViewHolds::Question); // typed here, it is saved as the paper's question
}

void FormSJK::Command1_Click()
{
    Command15->setText(kSaveQuestionCaption);
    if (SjkDocFetch.id == 0)
        ClearView(ViewHolds::Nothing);
    else if (fileThere(SjkDocFetch.tiFile))
        LoadView(SjkDocFetch.tiFile, ViewHolds::Question);
    else
        ClearView(ViewHolds::Question);
}

void FormSJK::Command5_Click()
{
    Command15->setText(kSaveAnswerCaption);
    if (SjkDocFetch.id == 0)
        ClearView(ViewHolds::Nothing);
    else if (!SjkDocFetch.daText.isEmpty())
        SetViewText(SjkDocFetch.daText, ViewHolds::Answer);
    else if (fileThere(SjkDocFetch.daFile))
        LoadView(SjkDocFetch.daFile, ViewHolds::Answer);
    else
        ClearView(ViewHolds::Answer);
}

bool FormSJK::Command15_Click()
{
    const qint64 id = SjkDocFetch.id;
    if (id == 0 || Holds == ViewHolds::Nothing) {
        ui::MsgBox(kNothingToSave);
        return false;
    }
    const bool question = Holds == ViewHolds::Question;
    const QString kind = question ? QStringLiteral("ti") : QStringLiteral("da");
    QString text;
    bool stored = false;
    ErrorScope::run(QStringLiteral("Private Sub Command15_Click()") + kUnit, [&](ErrorScope& s) {
        office::WordDoc doc;
        if (DocSJK) {
            if (!s.step([&] {
                    if (!DocSJK->hasDocument())
                        DocSJK->newDocument();
                    doc = DocSJK->document();
                }))
                return;
        }
        // A failed store ends the command: no message of success, the grid keeps what it showed.
        s.step([&] {
            if (doc.isNull())
                throw Error(kNothingToSave);
            try {
                SaveDocSJ(m_bank, doc, id, kind, text, SjkDocFetch);
                stored = true;
            } catch (const ItemGone& e) {
                ui::MsgBox(e.text()); // deleted since it was shown: nothing to retry
            }
        });
    });
    if (!stored)
        return false;
    if (!question)
        SjkDocFetch.daText.clear(); // the answer is a document now
    // At what the store wrote: what was typed during or after it stays an edit.
    MarkPaneStored(DocSJK);
    ui::MsgBox(SavedPaperDocMessage(id, kind));
    const int row = RowOfPaper(id);
    if (row > 0)
        MSFlexGrid1->setTextMatrix(row, question ? 7 : 8, text);
    return true;
}

QList<ui::Unsaved> FormSJK::UnsavedAtQuit()
{
    // A view gone with its office holds nothing to save: its end said what was lost.
    if (SjkDocFetch.id == 0 || Holds == ViewHolds::Nothing || !PaneHoldsEdit(DocSJK))
        return {};
    const QString part = Holds == ViewHolds::Question ? QStringLiteral("试卷") : QStringLiteral("答案");
    return {{ui::unsavedPart(QStringLiteral("试卷预览"), part, SjkDocFetch.id), [this] { return Command15_Click(); }}};
}

void FormSJK::mtSCSJ_Click()
{
    if (ClickRow <= 0 || ClickRow >= MSFlexGrid1->rows() || !RowVisible(ClickRow))
        return;
    CloseEditors(true); // never left open over a row that goes
    const QString idText = MSFlexGrid1->textMatrix(ClickRow, 0);
    if (ui::MsgBox(QStringLiteral("当前要删除的试卷库编号为： ") + idText + QStringLiteral("\r\n\r\n确实要删除吗？  删除后不可恢复！！！"),
                   ui::Buttons::OkCancel, ui::Icon::None, QStringLiteral("删除试卷"))
        != ui::Answer::Ok)
        return;
    const qint64 id = PaperOfRow(ClickRow);
    int deleted = 0;
    ErrorScope::run(QStringLiteral("Private Sub mtSCSJ_Click()") + kUnit,
                    [&] { deleted = papers::DeleteSjkPaper(m_bank, id); });
    if (deleted == 0)
        return;
    MSFlexGrid1->setRowData(ClickRow, QStringLiteral("deleted"));
    MSFlexGrid1->setRowHeight(ClickRow, 0);
    if (id == SjkDocFetch.id) {
        SjkDocFetch = DocFetch();
        ClearView(ViewHolds::Nothing);
    }
    PaperCount = std::max(0, PaperCount - 1);
    FollowVisibleRow(ClickRow);
    ui::MsgBox(QStringLiteral("成功删除 库编号为 ") + idText + QStringLiteral(" 的试卷"));
}

void FormSJK::FollowVisibleRow(int from)
{
    // The hidden row of a deleted paper stays in the grid; the label and the view go to the paper
    // that took its place (the next one shown, else the one before), or show none.
    int row = 0;
    for (int r = from; r < MSFlexGrid1->rows() && row == 0; ++r)
        if (RowVisible(r))
            row = r;
    for (int r = std::min(from, MSFlexGrid1->rows()) - 1; r > 0 && row == 0; --r)
        if (RowVisible(r))
            row = r;
    ClickRow = row;
    if (row == 0 || PaperCount == 0) {
        TiShiXX(0);
        return;
    }
    m_inCode = true;
    MSFlexGrid1->setRow(row);
    int last = row;
    SelRowS(*MSFlexGrid1, row, last);
    m_inCode = false;
    TiShiXX(row);
    XianShiTi();
}

void FormSJK::mtSCSYSJ_Click()
{
    if (ui::MsgBox(QStringLiteral("确实要删除当前页的所有试卷？ \r\n\r\n删除后不可恢复！！！"), ui::Buttons::OkCancel,
                   ui::Icon::None, QStringLiteral("删除当前页试卷"))
        != ui::Answer::Ok)
        return;
    CloseEditors(true);
    QList<qint64> ids;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        if (RowVisible(r) && PaperOfRow(r) > 0)
            ids << PaperOfRow(r);
    int deleted = 0;
    bool done = false;
    ErrorScope::run(QStringLiteral("Private Sub mtSCSYSJ_Click()") + kUnit, [&] {
        deleted = papers::DeleteSjkPapers(m_bank, ids);
        done = true;
    });
    // A failed delete changed no row: the grid stays as it is.
    if (!done)
        return;
    ui::MsgBox(QStringLiteral("共删除 ") + QString::number(deleted) + QStringLiteral("道试卷。"));
    MSFlexGrid1->setRows(1);
    if (ids.contains(SjkDocFetch.id)) {
        SjkDocFetch = DocFetch();
        ClearView(ViewHolds::Nothing);
    }
    PaperCount = 0;
    FollowVisibleRow(1);
}

} // namespace quor

// The editor's question entry: adding a row, storing the current question and the save question.
#include "projection/Form1ZhiZuoShiJuan.h"

#include "core/windows/MDLMsFlexGrid.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"
#include "platform/os/TestPoints.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"

namespace quor::show {

namespace {
const QString kUnit = QStringLiteral("/Form1ZhiZuoShiJuan");
}

void Form1ZhiZuoShiJuan::Command5_Click()
{
    if (!documentOpen() || DocReadOnly || !AskSaveCurrent())
        return;
    AddTi();
    InitChoice();
    int last = CurXH;
    SelRowS(*MSFlexGrid1, CurXH, last);
}

void Form1ZhiZuoShiJuan::AddTi()
{
    const int row = MSFlexGrid1->rows();
    if (row > 32767) {
        ui::MsgBox(QStringLiteral("题目数量已达上限。"));
        return;
    }
    MSFlexGrid1->setRows(row + 1);
    CurXH = row;
    m_curRow = row;
    MSFlexGrid1->setTextMatrix(row, 0, QString::number(CurXH));
    setMediaCaptions(CurXH);
    InitChoice();
    ShowGrid();
    clearPanes();
    m_media = {};
    updateCommandStates();
    markShown(AnswerSource::Empty, QString());
}

bool Form1ZhiZuoShiJuan::CurrentChanged() const
{
    if (TickedLetters() != boxesShown)
        return true;
    for (office::DocPane* pane : {DocTi, DocDa}) {
        if (!pane)
            continue;
        try {
            if (pane->isModified())
                return true;
        } catch (const Error&) {
        }
    }
    return false;
}

bool Form1ZhiZuoShiJuan::ChangedAtEnd() const
{
    if (TickedLetters() != boxesShown)
        return true;
    return (DocTi && DocTi->edited()) || (DocDa && DocDa->edited());
}

bool Form1ZhiZuoShiJuan::AskSaveCurrent()
{
    if (!documentOpen() || DocReadOnly || m_curRow < 1 || !CurrentChanged())
        return true;
    switch (ui::MsgBox(kSaveCurrentQuestion, ui::Buttons::YesNoCancel, ui::Icon::Question)) {
    case ui::Answer::Yes:
        return Command15_Click();
    case ui::Answer::No:
        // Discarded: what is shown no longer counts as a change.
        markShown(answerShownFrom, answerShownText);
        return true;
    default:
        return false;
    }
}

bool Form1ZhiZuoShiJuan::Command15_Click()
{
    if (!documentOpen() || DocReadOnly || m_curRow < 1 || m_curRow >= MSFlexGrid1->rows())
        return false;
    if (!DocTi || !DocDa) {
        ui::MsgBox(QStringLiteral("题目窗格不可用，不能保存题目。"));
        return false;
    }
    EntryState state;
    state.shownFrom = answerShownFrom;
    state.shownText = answerShownText;
    state.ticked = TickedLetters();
    state.z = MSFlexGrid1->textMatrix(m_curRow, 1);
    state.j = MSFlexGrid1->textMatrix(m_curRow, 2);
    state.zsd = MSFlexGrid1->textMatrix(m_curRow, 3);
    const qint64 oldId = rowId(m_curRow);
    qint64 id = 0;
    qvty::QuestionFields fields;
    bool stored = false;
    // The answer pane's count as it was read: an answer not stored as a document is marked at it.
    quint64 daAt = 0;
    ui::ErrorScope::run(QStringLiteral("Private Sub Command15_Click()") + kUnit, [&] {
        try {
            daAt = DocDa->document().editCount();
            state.answerEdited = DocDa->isModified();
            office::WordDoc ti = DocTi->document();
            office::WordDoc da = DocDa->document();
            fields = QuestionFieldsOf(ti, da, state);
            ReachTestPoint(TestPoint::EditorStore, QStringLiteral("read"));
        } catch (const office::OfficeGone&) {
            // Nothing to retry: the panes' content went with the office, and the office's end says so (HeldEdits).
            return;
        }
        id = StoreQuestion(*DocCn, oldId, fields);
        stored = true;
    });
    if (!stored)
        return false;
    const bool hasDoc = fields.dabin && !fields.dabin->isEmpty();
    const QString dawb = fields.dawb.value_or(QString());
    if (oldId == 0) {
        // A row of the list only is now a stored question: it joins the stored ones in their order.
        CurID = id;
        reloadKeepingUnsaved(id);
    } else {
        MSFlexGrid1->setTextMatrix(m_curRow, 4, fields.tmwb.value_or(QString()));
    }
    CurID = id;
    CurXH = DocCn->xhOfId(id);
    setMediaCaptions(CurXH);
    setWindowTitle(ShowTitle + QStringLiteral(" - ") + DocPath + QStringLiteral("   第 %1 题").arg(CurXH));
    markShown(hasDoc ? AnswerSource::Document : (dawb.isEmpty() ? AnswerSource::Empty : AnswerSource::Text), dawb,
              false);
    // At what the stores read: what was typed during or after them stays a change, and is asked about.
    try {
        DocTi->markStored();
        if (hasDoc)
            DocDa->markStored();
        else
            DocDa->markStored(daAt);
    } catch (const Error&) {
    }
    return true;
}

} // namespace quor::show

// The preview pane of the main window: the selected question as an editable office document,
// followed by its answer when the settings ask for it.
#include "browse/Formmain.h"

#include "core/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QFile>
#include <QPushButton>

#include <cmath>
#include <exception>

namespace quor {

namespace {

bool settingOn(int entry)
{
    return SettingNumber(DFTSet[entry].value1) == 1;
}

// Runs the preview's steps. The first failing step shows its description in one OK box; later
// failures of the same display are passed over silently, so a pane that stopped answering
// costs the user one box, not one per step.
class PreviewSteps {
public:
    template <class F>
    bool operator()(F&& f)
    {
        try {
            f();
            return true;
        } catch (const ui::UnexpectedMessageBox&) {
            throw;
        } catch (const std::exception& e) {
            report(ui::ErrorScope::describe(e));
            return false;
        }
    }
    void report(const QString& text)
    {
        if (m_reported)
            return;
        m_reported = true;
        ui::MsgBox(text);
    }

private:
    bool m_reported = false;
};

// Adds the answer after the question in doc: its plain text, else its document, headed "答案：". One
// office call either way, walking no paragraphs: the answer starts plain, whatever the question ends in.
void appendAnswer(office::WordDoc& doc, const DocFetch& fetch)
{
    if (!fetch.daText.isEmpty())
        doc.appendParagraph(QStringLiteral("答案：") + fetch.daText, false, -1);
    else if (!fetch.daFile.isEmpty() && QFile::exists(fetch.daFile))
        doc.appendFile(fetch.daFile, QStringLiteral("答案："), -1);
}

void writeFailure(office::WordDoc& doc, const QString& text)
{
    doc.setText(text, 255, 22);
}

// The document the pane shows; an empty one is made when the pane shows none.
office::WordDoc previewDocument(office::DocPane& pane)
{
    if (!pane.hasDocument())
        pane.newDocument();
    return pane.document();
}

} // namespace

void Formmain::ClearPreview()
{
    PreviewFetch.id = 0;
    PreviewShows = PreviewContent::Nothing;
    if (DocPreview)
        previewDocument(*DocPreview).setText(QString());
}

bool Formmain::ShowPreviewText(const QString& text)
{
    if (!DocPreview)
        return true;
    try {
        office::WordDoc doc = previewDocument(*DocPreview);
        writeFailure(doc, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Formmain::XianShiTi()
{
    if (JCCTBusy)
        return;
    const qint64 id = GridQuestionId(SelGridRow);
    if (id == 0 || id == PreviewFetch.id)
        return;

    PreviewSteps step;
    office::WordDoc doc;
    if (DocPreview)
        step([&] { doc = previewDocument(*DocPreview); });
    // A failure text left from an earlier fetch must not stand for this one.
    PreviewFetch.msg.clear();
    if (!GetDoc(PreviewFetch, id, QStringLiteral("tmp"))) {
        PreviewShows = PreviewContent::Failure;
        // Shown once: in the pane, or in one box when the pane cannot take it. Without a text the pane
        // is emptied: the question shown before must not stand for this one.
        if (!PreviewFetch.msg.isEmpty()) {
            if (!ShowPreviewText(PreviewFetch.msg))
                step.report(PreviewFetch.msg);
        } else if (!doc.isNull()) {
            step([&] { doc.setText(QString()); });
        }
        return;
    }

    const bool withAnswer = settingOn(cXianShiDaAn);
    if (!doc.isNull()) {
        // The question's file takes the place of what the pane showed in one insertion; the answer
        // follows at the end. No paragraph is looked up by its number.
        const bool shown = step([&] {
            if (!PreviewFetch.tiFile.isEmpty() && QFile::exists(PreviewFetch.tiFile))
                doc.insertFile(PreviewFetch.tiFile);
            else
                doc.setText(QString());
        });
        if (shown && withAnswer)
            step([&] { appendAnswer(doc, PreviewFetch); });
    }
    Command15->setText(QStringLiteral("保存题目"));
    PreviewShows = PreviewContent::Question;
    if (withAnswer) {
        Command15->setText(QStringLiteral("保存修改"));
        if (!PreviewFetch.daText.isEmpty() || (!PreviewFetch.daFile.isEmpty() && QFile::exists(PreviewFetch.daFile)))
            PreviewShows = PreviewContent::QuestionAndAnswer;
    }
}

void Formmain::SetDocRec()
{
    if (!DocPreview || !PictureDoc)
        return;
    try {
        DocPreview->setOverhang(QMargins(3, PreviewTopOffset, 3, 3));
        if (DocPreview->parentWidget() == PictureDoc)
            DocPreview->setGeometry(PictureDoc->rect());
    } catch (const std::exception&) {
    }
    try {
        if (!DocPreview->hasDocument())
            return;
        if (settingOn(cZiDongSuoFang))
            // The pane's width in twips / 100 gives the percentage, halves to even.
            DocPreview->setZoom(int(std::nearbyint(ui::pxToTwips(PictureDoc->width()) / 100.0)));
        else
            DocPreview->setZoom(100);
    } catch (const std::exception&) {
    }
}

} // namespace quor

// The preview pane of the main window: the selected question as an editable office document,
// followed by its answer when the settings ask for it.
#include "browse/Formmain.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/windows/BankBoxes.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/PaneSet.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QStringList>

#include <cmath>
#include <exception>

namespace quor {

namespace {

const QString kAnswerLabel = QStringLiteral("答案：");
const QString kPreviewOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，预览中未保存的修改已丢失，题目将从题库重新显示。");
const QString kPreviewShownAgain = office::kOfficeGoneText + QStringLiteral("，题目将从题库重新显示。");

bool settingOn(int entry)
{
    return SettingNumber(DFTSet[entry].value1) == 1;
}

// Runs the preview's steps. The first failing step shows its description in one OK box; later
// failures of the same display are passed over silently, so a pane that stopped answering
// costs the user one box, not one per step.
class PreviewSteps {
public:
    // *cutByEnd becomes true when a step found the office gone.
    explicit PreviewSteps(bool* cutByEnd = nullptr) : m_cutByEnd(cutByEnd) {}

    template <class F>
    bool operator()(F&& f)
    {
        try {
            f();
            return true;
        } catch (const ui::UnexpectedMessageBox&) {
            throw;
        } catch (const office::OfficeGone&) {
            // The office's end says it, once (PreviewEndSaid).
            m_reported = true;
            if (m_cutByEnd)
                *m_cutByEnd = true;
            return false;
        } catch (const std::exception& e) {
            // A missing part of the office was said once, at its first failure.
            if (sayNow(e))
                report(ui::ErrorScope::describe(e));
            m_reported = true;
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
    bool* m_cutByEnd = nullptr;
};

// Adds the answer after the question in doc: its plain text, else its document, headed "答案：". One
// office call either way, walking no paragraphs: the answer starts plain, whatever the question ends in.
void appendAnswer(office::WordDoc& doc, const DocFetch& fetch)
{
    if (!fetch.daText.isEmpty())
        doc.appendParagraph(kAnswerLabel + fetch.daText, false, -1);
    else if (!fetch.daFile.isEmpty() && QFile::exists(fetch.daFile))
        doc.appendFile(fetch.daFile, kAnswerLabel, -1);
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

// Paragraphs from..to of shown as a hidden document of their own. The copy lands in front of the new
// document's one empty paragraph, which then goes: it was never part of what the preview showed.
office::WordDoc partOf(const office::WordDoc& shown, int from, int to)
{
    office::WordDoc part = office::WordDoc::createHidden();
    try {
        shown.copyParagraphs(from, to, part, 1);
        const int n = part.paragraphCount();
        if (n > 1 && part.paragraphText(n) == QStringLiteral("\r")) {
            const office::DocRange last = part.paragraphRange(n);
            part.remove(office::DocRange{last.start - 1, last.start});
        }
    } catch (...) {
        part.close();
        throw;
    }
    return part;
}

} // namespace

void Formmain::ClearPreview()
{
    ++PreviewGeneration;
    PreviewFetch.id = 0;
    PreviewShows = PreviewContent::Nothing;
    // The answer appended last was of the question forgotten here.
    mtChaKanDaAn->setData(QVariant());
    if (DocPreview)
        previewDocument(*DocPreview).setText(QString());
}

void Formmain::PreviewOfficeEnded()
{
    if (!DocPreview)
        return;
    PreviewCutByEnd = false;
    PreviewFetch.id = 0;
    PreviewShows = PreviewContent::Nothing;
    if (m_bank.BankOpen && SelGridRow >= 1)
        RequestPreview();
}

QString Formmain::PreviewEndSaid() const
{
    if (!DocPreview)
        return {};
    // A showing cut short was no edit of the teacher's, whatever it changed before the end.
    if (PreviewCutByEnd)
        return kPreviewShownAgain;
    const bool shown =
        PreviewFetch.id != 0 && PreviewShows != PreviewContent::Nothing && PreviewShows != PreviewContent::Failure;
    return shown && PreviewPanes->edited() ? kPreviewOfficeGone : QString();
}

bool Formmain::PreviewHoldsEdit() const
{
    if (!DocPreview || !PreviewFromOpenBank() || PreviewShows == PreviewContent::Nothing
        || PreviewShows == PreviewContent::Failure)
        return false;
    try {
        return DocPreview->hasDocument() && DocPreview->isModified();
    } catch (const std::exception&) {
        return false; // an office that no longer answers holds nothing to keep
    }
}

QList<ui::Unsaved> Formmain::PreviewUnsaved()
{
    if (!PreviewHoldsEdit())
        return {};
    const qint64 id = PreviewFetch.id;
    const bool split = PreviewShows == PreviewContent::QuestionAndAnswer;
    const ui::Unsaved question{ui::unsavedPart(QStringLiteral("预览"), QStringLiteral("题目"), id),
                               [this, split] { return StorePreviewAs(QStringLiteral("ti"), split); }};
    const ui::Unsaved answer{ui::unsavedPart(QStringLiteral("预览"), QStringLiteral("答案"), id),
                             [this, split] { return StorePreviewAs(QStringLiteral("da"), split); }};
    if (PreviewShows == PreviewContent::Question)
        return {question};
    if (PreviewShows == PreviewContent::Answer)
        return {answer};
    // The question with its answer: a teacher who says 保存 at the end means every edit, in whichever part.
    // Each part edited is stored, the question first; a part's store leaves the preview edited until the
    // other part reads as the bank holds it.
    QList<ui::Unsaved> edited;
    try {
        std::pair<QString, QString> parts;
        if (PreviewPartsStored && PreviewAnswerBoundary(&parts) > 0) {
            if (parts.first != PreviewPartsStored->first)
                edited << question;
            if (parts.second != PreviewPartsStored->second)
                edited << answer;
        }
    } catch (const std::exception&) {
        // Parts that cannot be told apart are both named: the store says what stops it.
    }
    return edited.isEmpty() ? QList<ui::Unsaved>{question, answer} : edited;
}

void Formmain::ForgetDeletedPreview()
{
    if (!PreviewFromOpenBank())
        return;
    ui::ErrorScope::run(QStringLiteral("Public Sub ForgetDeletedPreview()") + kUnit, [&] {
        if (m_bank.DBCn.scalar(QStringLiteral("select count(*) from timu where 库编号=?"), {PreviewFetch.id}).toInt()
            == 0)
            ClearPreview();
    });
}

bool Formmain::PreviewFromOpenBank() const
{
    return PreviewFetch.id != 0 && PreviewLoad == BankLoads && m_bank.DBCn.isOpen() && m_bank.DBCn.path() == PreviewBank;
}

void Formmain::TellAnswerFault()
{
    if (PreviewFetch.daFault.isEmpty() || PreviewFaultTold)
        return;
    PreviewFaultTold = true;
    if (PreviewFaultQuiet)
        return;
    ui::MsgBox(UnreadableDocMessage(PreviewFetch.id, QStringLiteral("da"), PreviewFetch.daFault));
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
    // The office is still starting: MakePreviewPane shows the row selected by then.
    if (JCCTBusy || PreviewAwaitsOffice)
        return;
    const qint64 id = GridQuestionId(SelGridRow);
    if (id == 0 || (id == PreviewFetch.id && PreviewFromOpenBank()))
        return;
    // The same number in another bank is another question.
    PreviewFetch.id = 0;

    PreviewCutByEnd = false;
    PreviewSteps step(&PreviewCutByEnd);
    office::WordDoc doc;
    if (DocPreview)
        step([&] { doc = previewDocument(*DocPreview); });
    // A failure text left from an earlier fetch must not stand for this one.
    PreviewFetch.msg.clear();
    const bool fetched = GetDocInBox(m_bank, PreviewFetch, id, QStringLiteral("tmp"));
    PreviewLoad = BankLoads;
    PreviewBank = m_bank.DBCn.path();
    PreviewFaultTold = false;
    if (!fetched) {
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
    PreviewQuestionParagraphs = PreviewAnswerParagraphs = 0;
    PreviewPartsStored.reset();
    if (!doc.isNull()) {
        // The question's file takes the place of what the pane showed in one insertion; the answer
        // follows at the end. No paragraph is looked up by its number.
        const bool shown = step([&] {
            if (!PreviewFetch.tiFile.isEmpty() && QFile::exists(PreviewFetch.tiFile))
                doc.insertFile(PreviewFetch.tiFile);
            else
                doc.setText(QString());
        });
        if (shown && withAnswer) {
            step([&] {
                const int question = doc.paragraphCount();
                appendAnswer(doc, PreviewFetch);
                // Kept so that a save can tell the question from the answer again.
                PreviewQuestionParagraphs = question;
                PreviewAnswerParagraphs = doc.paragraphCount() - question;
                std::pair<QString, QString> parts;
                if (PreviewAnswerBoundary(&parts) > 0)
                    PreviewPartsStored = parts;
            });
        }
        // What the bank holds: only the teacher's edits count as modified from here.
        if (shown)
            step([&] { DocPreview->setModified(false); });
    }
    Command15->setText(QStringLiteral("保存题目"));
    PreviewShows = PreviewContent::Question;
    if (withAnswer) {
        Command15->setText(QStringLiteral("保存修改"));
        if (!PreviewFetch.daText.isEmpty() || (!PreviewFetch.daFile.isEmpty() && QFile::exists(PreviewFetch.daFile)))
            PreviewShows = PreviewContent::QuestionAndAnswer;
        // The question stands alone because its answer is damaged: not because it has none.
        TellAnswerFault();
    }
}

int Formmain::AnswerBoundary(const QStringList& paragraphs, int questionParagraphs, int answerParagraphs)
{
    const int n = int(paragraphs.size());
    QList<int> labels;
    for (int i = 1; i <= n; ++i) {
        if (paragraphs[i - 1].startsWith(kAnswerLabel))
            labels << i;
    }
    const int fromEnd = n - answerParagraphs + 1;
    if (answerParagraphs > 0 && labels.contains(fromEnd))
        return fromEnd;
    if (questionParagraphs > 0 && labels.contains(questionParagraphs + 1))
        return questionParagraphs + 1;
    return labels.size() == 1 ? labels.first() : 0;
}

int Formmain::PreviewAnswerBoundary(std::pair<QString, QString>* parts) const
{
    if (!DocPreview)
        return 0;
    // What the preview showed went with its office.
    if (!DocPreview->hasDocument())
        throw office::OfficeGone(office::kOfficeGoneText);
    // Paragraphs by Word's rules end in "\r"; a cell's end adds "\x07", which the split leaves at
    // the start of the next piece.
    QStringList paragraphs = DocPreview->document().text().split(u'\r');
    if (!paragraphs.isEmpty() && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    for (QString& p : paragraphs) {
        if (p.startsWith(u'\x07'))
            p.remove(0, 1);
    }
    const int k = AnswerBoundary(paragraphs, PreviewQuestionParagraphs, PreviewAnswerParagraphs);
    if (parts && k > 0)
        *parts = {paragraphs.mid(0, k - 1).join(u'\r'), paragraphs.mid(k - 1).join(u'\r')};
    return k;
}

bool Formmain::StorePreviewDoc(office::WordDoc& doc, const QString& kind, QString& text)
{
    const qint64 id = PreviewFetch.id;
    bool ok = false;
    bool gone = false;
    const bool ran = ui::ErrorScope::run(QStringLiteral("Private Sub Command15_Click()/Formmain"), [&](ui::ErrorScope& s) {
        QString stored;
        // 否 on a failed store skips nothing further: the command ends there.
        ok = s.step([&] {
            // The teacher's edit is stored even when the item's other document cannot be read; that
            // one stays as it was, and the confirmation says so.
            QString otherFault;
            try {
                otherFault = SaveDoc(m_bank, doc, id, kind, stored, true, PreviewFetch, UnreadableOther::Keep);
            } catch (const ItemGone& e) {
                // Not a fault to retry: the question was deleted since it was shown.
                gone = true;
                ui::MsgBox(e.text());
                return;
            } catch (const office::OfficeGone&) {
                // Nothing to retry either: the office's end says what was lost.
                gone = true;
                return;
            }
            if (id <= 0)
                return;
            QString done = SavedDocMessage(id, kind);
            if (!otherFault.isEmpty()) {
                const QString other = kind == QStringLiteral("da") ? QStringLiteral("ti") : QStringLiteral("da");
                done += QStringLiteral("\n\n") + UnreadableDocMessage(id, other, otherFault);
            }
            ui::MsgBox(done);
        });
        if (ok && !gone)
            text = stored;
    });
    return ran && ok && !gone;
}

bool Formmain::SavePreviewPart(const QString& kind, QString& text)
{
    int k = 0;
    std::pair<QString, QString> parts;
    // Read before the parts: an edit after it stays unsaved.
    quint64 readAt = 0;
    try {
        if (DocPreview)
            readAt = DocPreview->document().editCount();
        k = PreviewAnswerBoundary(&parts);
    } catch (const ui::UnexpectedMessageBox&) {
        throw;
    } catch (const office::OfficeGone&) {
        return false;
    } catch (const std::exception& e) {
        ui::tellError(e, ui::ErrorScope::describe(e) + QStringLiteral("\n\n当前内容 未 保存！"));
        return false;
    }
    if (k == 0) {
        ui::MsgBox(QStringLiteral("找不到答案的开始位置（以“答案：”开头的一段已被删除或改动），无法分开题目和答案。\n\n"
                                  "当前内容 未 保存！"));
        return false;
    }
    const bool question = kind == QStringLiteral("ti");
    if (question && k == 1) {
        ui::MsgBox(QStringLiteral("“答案：”之前没有题目内容，当前内容 未 保存！"));
        return false;
    }
    office::WordDoc part;
    bool ok = false;
    try {
        office::WordDoc shown = DocPreview->document();
        const int n = shown.paragraphCount();
        part = question ? partOf(shown, 1, k - 1) : partOf(shown, k, n);
        if (!question) {
            const office::DocRange first = part.paragraphRange(1);
            part.deleteRange({first.start, first.start + int(kAnswerLabel.size())});
        }
        ok = StorePreviewDoc(part, kind, text);
        if (ok && PreviewPartsStored) {
            // The bank holds the part stored; the preview holds no edit when the other part reads as stored.
            std::pair<QString, QString>& stored = *PreviewPartsStored;
            (question ? stored.first : stored.second) = question ? parts.first : parts.second;
            try {
                if (stored == parts)
                    DocPreview->markStored(readAt);
            } catch (const std::exception&) {
            }
        }
    } catch (const ui::UnexpectedMessageBox&) {
        part.close();
        throw;
    } catch (const office::OfficeGone&) {
        ok = false;
    } catch (const std::exception& e) {
        ui::tellError(e, ui::ErrorScope::describe(e) + QStringLiteral("\n\n当前内容 未 保存！"));
        ok = false;
    }
    part.close();
    return ok;
}

void Formmain::SetDocRec()
{
    if (!DocPreview || !PictureDoc)
        return;
    try {
        // The margins count the office's pixels, which it draws unscaled on a screen Qt scales: the pane
        // counts device-independent ones.
        const qreal ratio = DocPreview->devicePixelRatioF();
        const auto inPane = [ratio](int officePixels) { return qRound(officePixels / ratio); };
        DocPreview->setOverhang(QMargins(inPane(3), inPane(PreviewTopOffset), inPane(3), inPane(3)));
        if (DocPreview->parentWidget() == PictureDoc)
            DocPreview->setGeometry(PictureDoc->rect());
    } catch (const std::exception&) {
    }
    try {
        if (!DocPreview->hasDocument())
            return;
        if (settingOn(cZiDongSuoFang)) {
            // The pane's width in twips / 100 gives the percentage, halves to even; the page is then
            // scrolled to the middle of its width. Twips as the office draws them on this screen, not the
            // program's fixed 15 to a pixel: the pane then shows as much of the page as the rule means.
            DocPreview->setZoom(int(std::nearbyint(PictureDoc->width() * DocPreview->twipsPerPixel() / 100.0)));
            DocPreview->scrollToHorizontalMiddle();
        } else
            DocPreview->setZoom(100);
    } catch (const std::exception&) {
    }
}

} // namespace quor

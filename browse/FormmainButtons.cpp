// The preview's buttons: show the question or the answer, save what the preview shows, and append
// the answer below the question.
#include "browse/Formmain.h"

#include "core/bank/ContentDocs.h"
#include "core/windows/BankBoxes.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>

#include <exception>

namespace quor {

using ui::ErrorScope;
using ui::MsgBox;

namespace {

const QString kSaveQuestion = QStringLiteral("保存题目");
const QString kSaveAnswer = QStringLiteral("保存答案");

// The document the preview shows; a failure when it shows none.
office::WordDoc previewDocument(office::DocPane* pane)
{
    if (!pane || !pane->hasDocument())
        throw Error(QStringLiteral("预览窗口没有打开的文档"));
    return pane->document();
}

// False, with nothing said, when what the preview showed went with its office: the office's end says it.
bool previewAlive(office::DocPane* pane)
{
    return !pane || pane->hasDocument() || office::OfficeApp::instance().answers();
}

// While one lives, what the program adds to the preview is no edit of the teacher's: the preview is as
// modified at its end as it was at its start.
class KeptEdits {
public:
    explicit KeptEdits(office::DocPane* pane) : m_pane(pane)
    {
        try {
            m_modified = pane->isModified();
            m_read = true;
        } catch (const std::exception&) {
        }
    }
    ~KeptEdits()
    {
        try {
            if (m_read)
                m_pane->setModified(m_modified);
        } catch (const std::exception&) {
        }
    }
    KeptEdits(const KeptEdits&) = delete;
    KeptEdits& operator=(const KeptEdits&) = delete;

private:
    office::DocPane* m_pane;
    bool m_modified = true;
    bool m_read = false;
};

// Every fetch of a question into files empties the shared temporary folder, so another window's
// fetch takes the preview's files away: the previewed question is then fetched again.
void refetchWhenGone(OpenBank& bank, DocFetch& rec, const QString DocFetch::*file)
{
    if ((rec.*file).isEmpty() || QFileInfo(rec.*file).isFile())
        return;
    const qint64 id = rec.id;
    rec.id = 0;
    GetDocInBox(bank, rec, id, QStringLiteral("tmp"));
}

} // namespace

void Formmain::Command1_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub Command1_Click()") + kUnit, [&](ErrorScope& s) {
        s.step([&] { Command15->setText(kSaveQuestion); });
        // The question file belongs to the fetched question: the id stays the one it was fetched for.
        s.step([&] {
            if (!PreviewFromOpenBank() || !DocPreview)
                return;
            refetchWhenGone(m_bank, PreviewFetch, &DocFetch::tiFile);
            if (!PreviewFromOpenBank() || !QFileInfo(PreviewFetch.tiFile).isFile())
                return;
            previewDocument(DocPreview).insertFile(PreviewFetch.tiFile);
            PreviewShows = PreviewContent::Question;
            DocPreview->setModified(false); // what the bank holds
        });
    });
}

void Formmain::Command5_Click()
{
    Command15->setText(kSaveAnswer);
    // No error report here: a step that fails leaves the preview as it was.
    try {
        // A question that could not be fetched has no answer to show or to give.
        if (!PreviewFromOpenBank() || !DocPreview || PreviewShows == PreviewContent::Failure)
            return;
        refetchWhenGone(m_bank, PreviewFetch, &DocFetch::daFile);
        if (!PreviewFromOpenBank())
            return;
        // What the bank holds: no edit of the teacher's yet.
        const auto answerShown = [&] {
            PreviewShows = PreviewContent::Answer;
            DocPreview->setModified(false);
        };
        if (!PreviewFetch.daText.isEmpty()) {
            previewDocument(DocPreview).setText(PreviewFetch.daText);
            answerShown();
        } else if (QFileInfo(PreviewFetch.daFile).isFile()) {
            previewDocument(DocPreview).insertFile(PreviewFetch.daFile);
            answerShown();
        } else if (PreviewFetch.daFile.isEmpty()) {
            // No answer came with the question (none stored, or one that cannot be read): an empty
            // answer document to type into, which saving stores as the question's answer.
            previewDocument(DocPreview).setText(QString());
            answerShown();
            TellAnswerFault();
        }
    } catch (const ui::UnexpectedMessageBox&) {
        throw;
    } catch (const std::exception&) {
    }
}

void Formmain::Command15_Click()
{
    StorePreview();
}

bool Formmain::StorePreview()
{
    bool stored = false;
    ErrorScope::run(QStringLiteral("Private Sub Command15_Click()") + kUnit, [&](ErrorScope& s) {
        if (CurRow == MSFlexGrid1->rows())
            CurRow = 0;
        // Only a question (or answer) that the preview really shows may be stored: never an empty
        // pane, the text of a failed fetch or a document fetched from another bank than the open one.
        if (!PreviewFromOpenBank() || PreviewShows == PreviewContent::Nothing
            || PreviewShows == PreviewContent::Failure) {
            MsgBox(QStringLiteral("如果想录入新题，请点击 菜单 [试题]，选择 子菜单[手动录入] 或[自动录入] ，在打开的新窗口中录入 "
                                  "题目。\n\n当前没有打开的题目，不能保存修改！"));
            return;
        }
        const qint64 id = PreviewFetch.id;
        const bool updateRow = GridQuestionId(CurRow) == id;
        QString kind;
        int col = 0;
        const QString caption = Command15->text();
        if (caption == kSaveQuestion) {
            kind = QStringLiteral("ti");
            col = 7;
        } else if (caption == kSaveAnswer) {
            kind = QStringLiteral("da");
            col = 8;
        } else {
            const QString answer =
                InputBox ? InputBox(QStringLiteral("题目 还是 答案 ？"),
                                    QStringLiteral("要将当前内容 保存为 题目 ，请输入 1\n\n要将当前内容 保存为 答案 ，请输入 2"))
                         : QString();
            if (answer == QStringLiteral("1")) {
                kind = QStringLiteral("ti");
                col = 7;
            } else if (answer == QStringLiteral("2")) {
                kind = QStringLiteral("da");
                col = 8;
            } else {
                MsgBox(QStringLiteral("输入内容不合要求，当前内容 未 保存！"));
                return;
            }
        }
        QString text;
        if (caption != kSaveQuestion && caption != kSaveAnswer && PreviewShows == PreviewContent::QuestionAndAnswer) {
            // The question with its answer: "1" stores the part before the answer, "2" the answer.
            if (!SavePreviewPart(kind, text))
                return;
        } else {
            // The preview must hold exactly what is stored: a question with its answer appended
            // is neither the question nor the answer.
            const PreviewContent needed =
                kind == QStringLiteral("ti") ? PreviewContent::Question : PreviewContent::Answer;
            if (PreviewShows != needed) {
                MsgBox(QStringLiteral("当前显示的内容与保存方式不符，当前内容 未 保存！"));
                return;
            }
            office::WordDoc doc;
            if (!previewAlive(DocPreview) || !s.step([&] { doc = previewDocument(DocPreview); }))
                return;
            // A failed store ends the command: the grid keeps what the bank holds.
            if (!StorePreviewDoc(doc, kind, text))
                return;
            // The bank holds what the preview showed when the store read it; what came after stays an edit.
            // (A part stored leaves the rest as edited as it was.)
            try {
                DocPreview->markStored();
            } catch (const std::exception&) {
            }
        }
        stored = true;
        if (updateRow)
            s.step([&] { MSFlexGrid1->setTextMatrix(CurRow, col, text); });
    });
    return stored;
}

void Formmain::mtChaKanDaAn_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtChaKanDaAn_Click()") + kUnit, [&](ErrorScope& s) {
        const qint64 id = PreviewFetch.id;
        if (mtChaKanDaAn->data().toLongLong() == id || !PreviewFromOpenBank())
            return;
        mtChaKanDaAn->setData(id);
        // The display setting showed the answer below the question already.
        if (PreviewShows == PreviewContent::QuestionAndAnswer)
            return;
        TellAnswerFault();
        office::WordDoc doc;
        if (!s.step([&] { doc = previewDocument(DocPreview); }))
            return;
        const KeptEdits kept(DocPreview);
        if (PreviewShows == PreviewContent::Question)
            PreviewShows = PreviewContent::QuestionAndAnswer;
        if (!PreviewFetch.daText.isEmpty()) {
            s.step([&] {
                doc.addParagraph();
                doc.setParagraphText(doc.paragraphCount(), QStringLiteral("答案：") + PreviewFetch.daText);
            });
            return;
        }
        s.step([&] {
            doc.addParagraph();
            doc.setParagraphText(doc.paragraphCount(), QStringLiteral("答案：\x0b"));
        });
        s.step([&] { doc.addParagraph(); });
        s.step([&] { refetchWhenGone(m_bank, PreviewFetch, &DocFetch::daFile); });
        if (!PreviewFromOpenBank() || !QFileInfo(PreviewFetch.daFile).isFile())
            return;
        s.step([&] { doc.insertFile(PreviewFetch.daFile, doc.paragraphCount(), office::Place::Replace); });
    });
}

} // namespace quor

#pragma once
// The export of questions to Word: every question's stored document behind its label, optional
// chapter lines, and the answers behind each question or collected in an answer document that also
// joins the question document under "参考答案". Both documents go to the user unsaved.
#include "core/bank/MdlMakePaper.h"
#include "core/bank/StepRunner.h"
#include "papers/ExportOptions.h"
#include "platform/office/WordDoc.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quor {
struct OpenBank;
}

namespace quor::papers {

inline const QString kExportProc = QStringLiteral("Private Sub Command2_Click/FormTOWORD");
inline const QString kExportDone = QStringLiteral("导出完毕，请保存文件！");
inline const QString kExportNothing = QStringLiteral("没有可导出的题目！");
inline const QString kExportFetchFailed = QStringLiteral("(打开题目文件失败)");
inline const QString kExportAnswerLead = QStringLiteral("【答案】");
inline const QString kExportAnswersTitle = QStringLiteral("参考答案");
// What the documents on screen are called in the sentence of an office's end that took them unsaved.
inline const QString kExportWhat = QStringLiteral("导出的文档");
inline const QString kExportAnswersWhat = QStringLiteral("导出的答案");
inline constexpr int kExportCap = 1000;
// Asked (OK/Cancel) before only the first kExportCap of n listed questions are exported.
QString ExportCapQuestion(int n);
// Told instead of kExportDone when something did not go in.
QString ExportIncompleteMessage(const QStringList& failures);

struct WordExportResult {
    office::WordDoc questions;
    office::WordDoc answers; // the separate layout only
    // What did not go in, in the order met, each once (empty: everything did).
    QStringList failures;
};

// Builds the documents from rows (timu fields 0 to 28 as text, in export order) with the labels of
// ExportLabel (the answers of the separate layout led by the position and "."), the choices'
// layout and chapter lines, and shows them to the user. Each office step runs through
// `step`; one it skips is listed in out.failures, and so is a question `fetch` could not get (its
// place holds its label and kExportFetchFailed, and nothing is written for its answer). When an
// exception leaves, the documents keep what was made, still hidden, and the exception passes on.
// progress(i, n) comes before question i.
void BuildWordExport(const std::vector<QStringList>& rows, const ExportChoices& c, WordExportResult& out,
                     const StepRunner& step, const DocFetcher& fetch,
                     const std::function<void(int i, int n)>& progress = {});

// The first `count` questions of the main window's question list rsList, fields 0 to 28 as text.
std::vector<QStringList> QuestionListRows(OpenBank& bank, int count);

// The export as the button runs it: the rows of the grid page (pageRows) or of the question list
// (capped at kExportCap after asking), nothing but a message for an empty set, the build under the
// error box kExportProc, then kExportDone or what failed. caption(i, n) before each question.
// Returns the result (documents null when nothing was made).
WordExportResult ExportCommand(OpenBank& bank, const ExportChoices& c, const std::vector<QStringList>& pageRows,
                               const std::function<void(int i, int n)>& caption = {}, const DocFetcher& fetch = {});

} // namespace quor::papers

#pragma once
// Operations on question rows: recording a use, testing whether a question stands in a paper,
// storing one edited cell of the question grid, deleting questions and clearing their usage.
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace quor {

struct OpenBank;

// Stamps the question's 最后引用 with the current date and time and adds 1 to its use count
// (an empty count becomes 1).
//
// These three throw what fails; the window shows it in the common error box under the procedure
// name given beside each.
void UseRec(OpenBank& bank, qint64 id);
inline const QString kUseRecProc = QStringLiteral("Public Sub UseRec/MdlTiMu");

// True when the question stands in the named paper (kind "sj", table 组卷) or, for kind "hd",
// in the named Word slide set (table 投影片). Uses rsWork3.
bool TestRepeat(OpenBank& bank, qint64 id, const QString& kind, const QString& name);
inline const QString kTestRepeatProc = QStringLiteral("Public Function TestRepeat/MdlTiMu");

// Stores the text of an edited grid cell into timu column col (1 to 28) of question id:
// number columns take the text's leading number, date columns a valid date (else false: nothing
// is stored and the caller shows kBadDate), the others the text unchanged. Uses rsWork3.
// table names another table of timu's columns (sjk, the original papers) keyed by 库编号.
bool SaveEditCell(OpenBank& bank, qint64 id, int col, const QString& text,
                  const QString& table = QStringLiteral("timu"));
inline const QString kSaveEditCellProc = QStringLiteral("Public Sub SaveEditCell/MdlTiMu");
inline const QString kBadDate = QStringLiteral("日期格式不正确！");

// The questions whose 库编号 is one of ids (one bound value however many there are).
db::Query QuestionIdsCondition(const QList<qint64>& ids);

// Deletes the timu rows of the questions matching where, in one transaction (a savepoint inside the
// caller's own). Their documents in the content store and the paper and slide-set rows naming them
// stay (a paper shows such a question as deleted) until the bank is compacted. Returns the number
// of rows deleted.
int DeleteQuestionSet(OpenBank& bank, const db::Query& where);

// DeleteQuestionSet for the questions numbered ids: an id no longer in the bank counts for nothing.
int DeleteQuestions(OpenBank& bank, const QList<qint64>& ids);

// Every question of the bank counts as never used: 最后引用 empty and the use count 0.
void ClearUsage(OpenBank& bank);

} // namespace quor

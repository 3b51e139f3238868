#pragma once
// What the paper set-up dialog does with its inputs, apart from the window: the big-question records
// and the joined header text (SaveDaTixx), the paper's header row (SaveShiJuan), the name check and
// the start of manual assembly. The dialog hands its boxes over as a SetupForm.
//
// Functions that write throw quor::Error on a database failure; refusals come back as the message
// text the dialog shows (empty when the step may go on).
#include "core/bank/MdlShiJuan.h"

#include <QString>
#include <vector>

namespace quor {

struct OpenBank;
struct OpenPaper;

// One big question of the set-up grid: the texts of columns 0 to 5.
struct SetupRow {
    QString numeral;   // 大题号
    QString name;      // 大题名称
    QString note;      // 大题说明
    QString types;     // 题型, names joined by "+"
    QString count;     // 小题数 as typed
    QString available; // 可用题数
};

// The dialog's inputs.
struct SetupForm {
    bool newPaper = true; // 新建试卷 (else 打开已有试卷)
    QString name;         // 试卷名 as typed
    QString note;         // 说明
    QString author;       // 命题人
    QString paperType;    // 试卷类型; the prompt text means none
    QString time;         // 命题时间
    QString storedPaper;  // the stored paper picked for 打开已有试卷
    std::vector<SetupRow> rows;
};

// Prompt text of the paper-type list; stored as no type.
inline const QString PaperTypePrompt = QStringLiteral("请选考试择类型");
inline const QString MsgNameUnusable = QStringLiteral("试卷名为空或试卷名已存在，请输入合适的试卷名!");
inline const QString MsgNoBigQuestion = QStringLiteral("至少需要一个大题 ， 请设置大题数！");
inline const QString MsgPaperExists = QStringLiteral("同名  试卷  已存在，请更改  试卷名！");
inline const QString MsgBadDate = QStringLiteral("日期格式不正确！");
inline const QString MsgNoStoredPaper = QStringLiteral("请选择要打开的试卷！");

// The paper array a mode works on ("SDZJ", "ZDZJ", "SJZX"); null for any other mode.
Paper* PaperOfMode(OpenPaper& openPaper, const QString& mode);
// A header element with the default format "12112" and nothing else.
PaperItem DefaultPaperHeader();

// The 小题数 of a typed count: the whole-number part of its leading number ("2.7" 2, "5题" 5, "" 0).
int SmallCount(const QString& text);

// A big-question name or note as the joined header text carries it: "'" becomes "＇" and the
// character with code 3 is dropped, so the reader splits the text back as it was written.
QString HeaderSafe(const QString& text);

// Sets BigQuestionCount and BigQuestions from the rows and joined to "'name1'name2…" + chr(3) +
// "'note1'note2…". With no rows BigQuestionCount becomes 0 and the rest keeps what it held.
void SaveDaTixx(OpenPaper& openPaper, const std::vector<SetupRow>& rows, QString& joined);

// The header row of a paper as SaveShiJuan writes it.
struct PaperHeaderRow {
    QString name;       // trimmed paper name
    QString note;
    QString author;
    QString paperType;  // the prompt text or an empty text store no type
    QString time;       // a date text (db::parseDateTime); stored in the stored form
    QString formatCode;
    int bigCount = 0;
    QString joined;
};

// Writes the header row unless a paper of that name exists (compared without regard to case);
// false when it exists. Throws on a database failure or a time that is no date.
bool SaveShiJuan(OpenBank& bank, const PaperHeaderRow& header);

// True while the trimmed name is not empty and no stored paper bears it.
bool PaperNameUsable(OpenBank& bank, const QString& typed);
// The stored paper names, sorted in Chinese order.
QStringList StoredPaperNames(OpenBank& bank);

// The header row for a new paper from the form: trimmed name, the given format code and joined text.
PaperHeaderRow HeaderFromForm(const OpenPaper& openPaper, const SetupForm& form, const QString& formatCode,
                              const QString& joined);

// Manual assembly's start: checks, writes the header row of a new paper (its format from SDZJPaper's
// header), reads the paper (DuQuShiJuan), sets CurSJName and CurBigQuestion = 1. A refusal leaves
// CurSJName and CurBigQuestion unchanged and writes nothing. Returns the refusal text or empty.
QString StartManualAssembly(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined);

} // namespace quor

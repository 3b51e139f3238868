#pragma once
// Papers in memory and in the bank: the paper item and big-question records, the paper arrays of
// the windows, reading a paper, storing an automatic paper's rows, renumbering, the paper format
// code and the big-question numerals.
#include "core/bank/StepRunner.h"
#include "core/bank/TimuColumns.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace quor {

struct OpenBank;

// One element of a paper array: element 0 is the paper's header (item count in bigNo, paper name
// in name and the format fields), elements 1..N its questions.
struct PaperItem {
    QString seqText;   // big-question numeral as shown ("一", "Ⅱ", "13")
    qint16 bigNo = 0;  // header: number of question elements; question: 大题号
    QString name;      // header: 试卷名; question: 大题名称
    QString note;      // 大题说明; "题目已被删除！" for a question gone from timu
    QString extraText; // question types of the slot's big question, joined by "+"
    qint16 smallNo = 0;
    std::array<QVariant, TimuColumnCount> values; // the question's timu row by column position (TimuColumn)
    // Format fields, read from element 0 only.
    qint16 bigStyle = 0;    // 1 一、二…, 2 Ⅰ、Ⅱ…, 3 卷Ⅰ、卷Ⅱ without big-question numerals
    QString bigSep;         // text after the big-question numeral
    qint16 continuity = 0;  // 1 numbering through the paper, 2 restarting in each big question
    QString smallLeft;      // text before a small-question number
    QString smallRight;     // text after a small-question number
    qint16 answerPlace = 0; // 1 answers after each question, 2 after the paper
    QString templateName;   // paper template file in the template folder; empty for none
};

struct BigQuestion {
    QString name;  // 大题名称
    QString note;  // 大题说明
    QString types; // allowed question types joined by "+"
    qint16 count = 0;
};

using Paper = std::vector<PaperItem>;

// The paper under assembly and the slide set being filled, as a value: a new one is no paper and no
// slide set.
struct PaperWork {
    // The papers of the windows, each indexed from 0 (the header).
    Paper SDZJPaper; // manual assembly (read by DuQuShiJuan)
    Paper ZDZJPaper; // automatic assembly, one element per slot
    Paper SJZXPaper; // the paper centre's paper
    Paper ZJZJPaper; // direct assembly
    // Which paper the set-up and format windows work on: "SDZJ", "ZDZJ" or "SJZX".
    QString ZJMode;

    // The current paper's big questions, indexed from 1 (element 0 is unused).
    std::vector<BigQuestion> BigQuestions;
    QVariant BigQuestionCount; // number of big questions; empty when none was set up
    QVariant CurBigQuestion;   // the big question new manual questions go under
    // 试卷名 of the paper under manual assembly; empty while none.
    QString CurSJName;
    // 幻灯片名 of the current Word slide set; empty while none.
    QString CurWPTName;
    // Row of the paper centre's grid picked for replacement; 0 when none.
    int ReplaceRow = 0;
};

// What the assembly, paper-centre and slide-set windows work on. Owned beside the open bank and
// handed to those windows; it empties (ClearOpenPaper) when the bank changes or closes, whose papers
// these names belong to.
struct OpenPaper : PaperWork {
    explicit OpenPaper(OpenBank& bank);
    ~OpenPaper();
    OpenPaper(const OpenPaper&) = delete;
    OpenPaper& operator=(const OpenPaper&) = delete;

private:
    OpenBank& m_bank;
    int m_bankCallback = 0;
};

// Sets the paper back to a new PaperWork: no paper, no slide set.
void ClearOpenPaper(OpenPaper& paper);

// Reads the paper into paper's BigQuestions, BigQuestionCount, CurBigQuestion and SDZJPaper. A name without
// a header row changes nothing; a paper without question rows leaves SDZJPaper holding its header
// alone. A question whose 大题号 is outside the header's big questions (0: above the first) is read
// with that number and counts under no big question. Each read runs through `step` (the window's
// error box keeps 是/否/取消 per read; RunStep throws). Returns one note per question of the paper
// that is gone from the bank ("i::id::id"), for the window to show.
QStringList DuQuShiJuan(OpenBank& bank, OpenPaper& paper, const QString& name, const StepRunner& step = RunStep);
inline const QString kDuQuShiJuanProc = QStringLiteral("Public Sub DuQuShiJuan/MdlShiJuan");
// Replaces the question rows of the paper named by paper[0] with the rows of paper (大题名称 and
// 大题说明 from each element's name and note), all at once: a failure throws and leaves the bank as
// it was.
void SaveShiJuanTiMu(OpenBank& bank, const Paper& paper);
// Adds question id to big question `big` of the paper under manual assembly named paper, whose
// name and note come from bq: right behind small number `behind` of that big question (its later
// questions move one down) or, without it, after the big question's last question (1 in an empty
// one). attributes holds the question's 题型, 教材版本, 章, 节, 知识点, 考试类型 and 难度, in that
// order. One transaction; returns the new question's small number.
int InsertPaperQuestion(OpenBank& bank, const QString& paper, int big, const BigQuestion& bq, std::optional<int> behind,
                        qint64 id, const QVariantList& attributes);
// Adds question id to the Word slide set named set, with its attributes as above.
void InsertSlideQuestion(OpenBank& bank, const QString& set, qint64 id, const QVariantList& attributes);
// Renumbers the 小题号 of the paper's question rows 1, 2, 3 … through the paper in the order of
// the old numbers; throws when the bank refuses, within a caller's transaction rolling it back.
void ReSort(OpenBank& bank, const QString& name);

// Sets item's format fields from a format code ("12112" and the template's file name behind).
// A code shorter than five characters changes nothing; a digit that indexes no separator leaves
// its field as it was.
void SJGSFromCode(const QVariant& code, PaperItem& item);
// The format code of item's format fields: always five digits, then the template name; a separator
// outside the table writes the default digit ("、" 2 for bigSep, "." 1 for smallRight).
QString SJGSToCode(const PaperItem& item);

// The numeral of big question n in item's style ("" for style 3 and for a null n); throws for a
// number without a numeral (below 0) or for no number.
QString GetXuHao(const QVariant& n, const PaperItem& item);
// The big-question number of a numeral text ("十一" 11, "Ⅳ" 4, "15" 15); -1 when s is none
// (plain numbers 1 to 12 included); throws when the number is beyond 32767.
qint16 GetXuHaoNum(const QVariant& s);

} // namespace quor

#pragma once
// Direct assembly and the hand-over to automatic assembly, apart from the window: the questions a
// big question may draw from, the draws, the count check, the header row with the use records in
// one transaction, and the empty slots of the automatic paper.
#include "assembly/PaperSetup.h"

#include <QString>
#include <QVariantList>
#include <random>
#include <vector>

namespace quor {

struct OpenBank;
struct OpenPaper;

// The 库编号 of the questions whose 题型 is one of the "+"-joined types, in 库编号 order; every
// question when no type is named.
QList<qint64> MatchingQuestions(OpenBank& bank, const QString& types);
// How many questions MatchingQuestions would give.
int AvailableCount(OpenBank& bank, const QString& types);

// count distinct positions out of 0..n-1, uniformly: a partial Fisher-Yates shuffle whose first
// count places are the draw. count must not exceed n.
std::vector<int> DrawPositions(int n, int count, std::mt19937& engine);

// "请设置第" + numeral + "大题的  小题数目。" for the first row whose 小题数 is not above 0; empty when
// every row has one.
QString CheckSmallCounts(const std::vector<SetupRow>& rows);

// Direct assembly up to the generation: checks the form, draws every big question's questions with
// RandomEngine(), then writes the header row (format of ZDZJPaper's header) and the use records of
// the drawn questions in one transaction. On success ZJZJPaper holds the paper to generate (format
// of the header row, numerals, names and descriptions) and CurSJName its name. Returns the refusal
// text (nothing written) or empty.
QString DirectAssembly(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined);

// The slots of the automatic paper: element 0 is header (its format kept) with the item count and
// name; one element per small question of each row.
Paper HandOverSlots(const std::vector<SetupRow>& rows, const PaperItem& header, const QString& name);

// The hand-over up to the slots: checks, writes the header row (format of ZDZJPaper's header) and
// makes ZDZJPaper the slots. Returns the refusal text (nothing written) or empty.
QString HandOverToAutomatic(OpenBank& bank, OpenPaper& openPaper, const SetupForm& form, QString& joined);

} // namespace quor

#pragma once
// The category tables behind the main window's trees (章节, 知识点, 整卷) and the questions filed
// under them: the conditions that name a category's rows, renaming a category value, deleting a
// category with or without its questions, and adding the knowledge points the questions use to the
// list. Each change runs in one transaction on DBCn; a failure throws and leaves the bank as it was.
// Conditions are bound: their text holds column names and placeholders only.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quor {

struct OpenBank;

// column equals value without regard to case, for every letter (db::textEquals); "column is null"
// for null (a null value stays apart from '').
db::Query ValueCondition(const QString& column, const QVariant& value);

// The questions a knowledge-point node lists: 知识点 holds point anywhere, its characters taken
// literally (a point named "%" lists only the questions naming "%").
db::Query KnowledgePointListed(OpenBank& bank, const QString& point);
// The questions filed under the point alone: their whole 知识点 equals point (a question that lists
// it among other points is not one of them); for null, the questions without a knowledge point.
db::Query KnowledgePointExact(const QVariant& point);

// Number of questions matching where.
qint64 CountQuestions(OpenBank& bank, const db::Query& where);

// Sets column to newText in the rows of table (章节, 知识点 or 整卷) and of timu that match where.
void RenameCategory(OpenBank& bank, const QString& table, const QString& column, const db::Query& where,
                    const QString& newText);

// Deletes the rows of table (章节 or 知识点) that match rows and, when questions is given, the
// questions matching it. Returns the number of questions deleted.
int DeleteCategory(OpenBank& bank, const QString& table, const db::Query& rows,
                   const std::optional<db::Query>& questions);

// Deletes a source paper: its questions and its 整卷 rows, both those matching where, in one
// transaction; a failure leaves both. The main window's tree and the paper centre both delete
// through here. Returns the questions removed.
int DeletePaperSource(OpenBank& bank, const db::Query& where);

// Adds to 知识点 each knowledge point that the questions use and the list lacks: a question's value
// split at the separators, empty parts dropped; a part is known when it occurs anywhere in the
// list's values (inside a longer point too). Each new point comes once. Returns the points added.
QStringList UpdateKnowledgePoints(OpenBank& bank);

} // namespace quor

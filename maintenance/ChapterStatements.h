#pragma once
// The chapter table 章节 as the settings window and its entry dialog see it: a tree of editions (教材版本),
// chapters (章) and sections (节), and the commands on a node. A node is addressed by the stored values of
// its levels, top first, never by a joined path text, so names holding "'" or "\" work; a null value
// stays apart from an empty text and matches "is null". Each command runs in one transaction on DBCn and
// asks nothing: the window asks its questions first.
#include "core/bank/OpenBank.h"
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quor {

// "教材版本", "章", "节": the level names, also the column names.
const QStringList& ChapterLevelNames();

// A node: its level's value and those above it (1 to 3 values, edition first).
using ChapterPath = QVariantList;

struct ChapterBranch {
    QVariant value;
    QList<ChapterBranch> children;
};

// The distinct editions, their chapters and their sections, each level in 'zh' order.
QList<ChapterBranch> ChapterTree(OpenBank& bank);
// The distinct values of one level below path (empty path: the editions), in 'zh' order.
QVariantList ChapterValues(OpenBank& bank, const ChapterPath& path);

// The rows of the node and of everything below it (章节 or timu).
db::Query ChapterCondition(const ChapterPath& path);
// The text of a node's path: values joined by "\", a null as an empty text.
QString ChapterPathText(const ChapterPath& path);

// Deletes the node's 章节 rows and, with questions, the questions filed under it. Returns the
// number of questions deleted.
int DeleteChapterNode(OpenBank& bank, const ChapterPath& path, bool questions);
// Empties 章节 and, with questions, deletes every question. Returns the questions deleted.
int DeleteAllChapters(OpenBank& bank, bool questions);
// Appends one 章节 row.
void AddChapter(OpenBank& bank, const QVariant& edition, const QVariant& chapter, const QVariant& section);
// Sets the node's levels (newValues has one value per level of path) in its 章节 rows and questions;
// the levels below stay, so a renamed chapter keeps each row's section.
void RenameChapterNode(OpenBank& bank, const ChapterPath& path, const QVariantList& newValues);

} // namespace quor

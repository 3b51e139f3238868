#pragma once
// Named set-ups of big questions (table 组卷设置, one row per big question) and stored big-question
// headings (table dtxx). Writes throw quor::Error; a change is one transaction.
#include "assembly/PaperSetup.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quor {

struct OpenBank;

// Names of the stored set-ups, distinct, in Chinese order.
QStringList SetupNames(OpenBank& bank);
bool SetupExists(OpenBank& bank, const QString& name);

struct StoredSetup {
    QString formatCode;          // of the first row
    std::vector<SetupRow> rows;  // name, note, types and count (the stored xts) of each big question
};
// The set-up's rows in saving order; none when the name has no rows.
std::optional<StoredSetup> LoadSetup(OpenBank& bank, const QString& name);
// Adds one row per big question: name, format code, the row's name, note, types and its 小题数
// (SmallCount). An error when the name exists already or there are no rows.
void SaveSetup(OpenBank& bank, const QString& name, const QString& formatCode, const std::vector<SetupRow>& rows);
// Deletes every row of the name; returns how many went.
int DeleteSetup(OpenBank& bank, const QString& name);

struct Heading {
    qint64 id = 0; // 0 for a heading not stored yet
    QString name;  // dtmc
    QString note;  // dtsm
};
// The stored headings in id order (the set-up dialog's list) or by name in Chinese order (the editor).
std::vector<Heading> HeadingsById(OpenBank& bank);
std::vector<Heading> HeadingsByName(OpenBank& bank);
// Stores a new heading and returns its id.
qint64 AddHeading(OpenBank& bank, const QString& name, const QString& note);
void UpdateHeading(OpenBank& bank, qint64 id, const QString& name, const QString& note);
void DeleteHeading(OpenBank& bank, qint64 id);

} // namespace quor

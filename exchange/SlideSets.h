#pragma once
// The bank's Word slide sets (table 投影片): their names, the header row a new set gets, the rows of
// one set with their questions, and deleting sets. Every value is bound; the windows call these.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

namespace quor::db {
class Database;
}

namespace quor::exchange {

// The names of the sets, without empty ones, in pinyin order.
QStringList SlideSetNames(db::Database& db);

// True when a set of this name exists; names compare trimmed and without regard to case.
bool SlideSetExists(db::Database& db, const QString& name);

// Writes the header row of a new set (name trimmed; the other texts as typed).
void CreateSlideSet(db::Database& db, const QString& name, const QString& notes, const QString& author,
                    const QString& time);

// One question row of a set: its 库编号, and the question's 29 timu fields as cell texts, or
// none when the question is gone from timu.
struct SlideRow {
    qint64 id = 0;
    bool gone = false;
    QStringList fields; // 29 texts; empty when gone
};

// The question rows of the set (库编号 > 0) in the order they were added.
QList<SlideRow> SlideSetRows(db::Database& db, const QString& name);

// Deletes every row of the set, or of every set; one statement each, so all or nothing.
void DeleteSlideSet(db::Database& db, const QString& name);
void DeleteAllSlideSets(db::Database& db);

} // namespace quor::exchange

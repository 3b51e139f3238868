#pragma once
// The names a bank's folder holds that the program gives meaning to: what the opening, 压缩题库 and
// the store read or write there. A file the program did not make under one of them would be taken
// for its own.
#include <QString>

namespace quor {

// The replacement journal of the bank file dbName and the temporary it is written under.
QString ReplaceJournalName(const QString& dbName);
QString ReplaceJournalTempName(const QString& dbName);
// True for a content store file name: dat.cdx, sjk.cdx, dat<N>.bin, sjk<N>.bin (any case).
bool IsStoreFileName(const QString& name);

// True when name, an entry of the folder of the bank file bankName, is one the program gives
// meaning to, in any case: the bank's own file and any bank file (.TDB, .MDB), with what the engine
// keeps beside one (-journal, -wal, -shm) and its backup (.bak); the content store's files; and the
// hidden files beside a bank: its lock, the store's lock, its search stamp, its replacement journal
// and that journal's temporary.
bool IsBankFolderName(const QString& name, const QString& bankName);

// True when path (as the engine resolved it) names a file of the folder of the bank at bankPath
// that IsBankFolderName gives meaning to. The folder is compared by what it is, not how it is
// spelled: through links, and in the case a folding file system ignores.
bool IsBankFolderFile(const QString& bankPath, const QString& path);

} // namespace quor

#pragma once
// The names a bank's folder holds that the program gives meaning to: what the opening, 压缩题库 and
// the store read or write there. They are made here and recognised here, so that the program never
// takes a file it did not make under one of them for its own, nor misses one it made.
#include "core/bank/StoreRecords.h"

#include <QString>
#include <QStringList>

namespace quor {

// "dat" or "sjk".
QString StoreKindName(StoreKind kind);
// The kind's index file ("dat.cdx"), its data file number no ("dat7.bin") and the name a new data file
// is built under before it is put in place (hidden beside it).
QString IndexFileName(StoreKind kind);
QString DataFileName(StoreKind kind, int no);
QString DataFileBuildName(StoreKind kind, int no);
// The number of the kind's data file name (any case: "DAT7.BIN" gives 7); 0 for any other name, also
// for one the program never makes ("dat07.bin", a number past MaxBinNo).
int DataFileNumber(const QString& name, StoreKind kind);
// The four files a bank's store starts with: dat.cdx, dat1.bin, sjk.cdx, sjk1.bin.
QStringList FirstStoreFileNames();
// True for a content store file name: dat.cdx, sjk.cdx, dat<N>.bin, sjk<N>.bin (any case).
bool IsStoreFileName(const QString& name);

// The hidden files beside the bank file bankName: its lock, its search stamp, its replacement journal
// and that journal's temporary; and the lock of the folder's content store, named after the index
// file so that no bank's own lock can have the name.
QString BankLockName(const QString& bankName);
QString SearchStampName(const QString& bankName);
QString ReplaceJournalName(const QString& bankName);
QString ReplaceJournalTempName(const QString& bankName);
inline const QString kStoreLockName = QStringLiteral(".dat.cdx.lock");

// True when name, an entry of the folder of the bank file bankName, is one the program gives
// meaning to, in any case: the bank's own file and any bank file (.TDB, .MDB), with what the engine
// keeps beside one (-journal, -wal, -shm) and its backup (.bak); the content store's files and the
// names new data files are built under; and the hidden files beside a bank. With bankName empty,
// the names any bank's folder gives meaning to: a file written under one of them in another bank's
// folder is that bank's.
bool IsBankFolderName(const QString& name, const QString& bankName = QString());

// True when path (as the engine resolved it) names a file of the folder of the bank at bankPath
// that IsBankFolderName gives meaning to. The folder is compared by what it is, not how it is
// spelled: through links, and in the case a folding file system ignores.
bool IsBankFolderFile(const QString& bankPath, const QString& path);

// Names of the bank files (".TDB"/".MDB", in any case, hidden ones too) in the folder of the bank at
// bankPath other than its own: they share its content store, whose names are fixed.
QStringList OtherBankFiles(const QString& bankPath);
// What keeps the data of banks that share a folder, the last sentence of what the opening and 压缩题库
// say of them: a bank file moved alone leaves its question documents behind.
inline const QString kSeparateBanksAdvice =
    QStringLiteral("请为每个题库复制一份整个文件夹，每份中只保留一个题库文件（不要只移走题库文件）。");

} // namespace quor

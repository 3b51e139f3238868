#pragma once
// The four first content-store files of a new bank: dat.cdx, dat1.bin, sjk.cdx and sjk1.bin, each a
// header and a random key block, with the bank's random position shifts and the check block in dat.cdx.
#include <QString>
#include <QtGlobal>

namespace quor {

// Creates the four files in dir (which must exist) for a bank of subject id subjectId. Existing store
// files are never replaced: a bank folder that already holds one is an error, and nothing is written.
// Throws quor::Error.
void CreateStoreFiles(const QString& dir, quint8 subjectId);

} // namespace quor

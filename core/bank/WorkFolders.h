#pragma once
// The working folders ("tmp", "test", "wpt", "doc") where documents taken out of the store are
// written for the office, and their emptying.
#include <QString>

namespace quor {

// The working folder name ("tmp", "test") for documents taken out of the store, ending in '/'.
// It lies in this process's private temporary folder: only the user can enter it, and it is
// removed when the program ends. Created when missing.
QString WorkDir(const QString& name);

// Deletes the files of the "tmp" working folder; with a mode other than 0 also the ".doc" files (any case)
// of "wpt", "test" and "doc". Whatever fails is passed over.
void ClearTmpFiles(int mode);

} // namespace quor

#pragma once
// Where the programs find their read-only data and keep their own files.
#include <QString>

namespace quor::os {

// folder with a "/" at its end ("a" -> "a/"; "a/" stays as it is).
QString withSlash(const QString& folder);

// The installed read-only data folder, ending in "/": $QUOR_DATA_DIR when set, else <exe dir>/../share/quor.
QString appDir();

// The writable program folder, ending in "/": $QUOR_HOME when set, else <XDG data home>/quor
// (~/.local/share/quor). Created when missing; throws quor::Error when it cannot be.
QString programDir();

// A folder under the program folder ("sys", "sys/Doc", "set"), created when missing, ending in "/".
QString programSubDir(const QString& relative);
QString sysDir();
QString setDir();

// The existing entry of dir whose name matches relative without regard to case, as a full path; each
// component of relative ("/" or "\" separated) is matched in turn, an exact spelling first. Empty when
// some component has no match. Windows found files this way and the data keeps its own spellings.
QString findNoCase(const QString& dir, const QString& relative);

// findNoCase when something matches, else dir + relative unchanged (the spelling to create a new file with).
QString resolveNoCase(const QString& dir, const QString& relative);

} // namespace quor::os

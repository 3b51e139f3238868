#pragma once
// Where the programs find their read-only data and keep their own files.
#include <QString>
#include <QStringList>

namespace quor::os {

// folder with a "/" at its end ("a" -> "a/"; "a/" stays as it is).
QString withSlash(const QString& folder);

// The installed read-only data folder, ending in "/": $QUOR_DATA_DIR when set, else <exe dir>/../share/quor.
QString appDir();

// The writable program folder, ending in "/": $QUOR_HOME when set, else <XDG data home>/quor
// (~/.local/share/quor). Created when missing; throws quor::Error when it cannot be.
QString programDir();

// A folder under the program folder ("sys", "sys/Doc", "set") as resolveNoCase finds it, ending in "/":
// both programs take the same spelling of each, and a folder copied from a case-blind system gets no
// second spelling beside it. programSubDir creates what is missing.
QString programFolder(const QString& relative);
QString programSubDir(const QString& relative);
QString sysDir();
QString setDir();

// The files that keep the teacher's own settings in the program's folders: the display settings and
// recent banks of quorbank (sys), the projection defaults and recent list of quorshow (set).
const QStringList& teachersSettingsFiles();

// The existing entry of dir whose name matches relative without regard to case, as a full path; each
// component of relative ("/" or "\" separated) is matched in turn. Empty when some component has no
// match. Windows found files this way and the data keeps its own spellings. Where a component has
// several spellings, an empty folder comes last (it holds nothing to lose: a folder made beside the
// teacher's by mistake never hides it), then a folder holding the teacher's settings
// (teachersSettingsFiles: an earlier build's file beside them does not make its folder the one), then
// the exact spelling first, then name order.
QString findNoCase(const QString& dir, const QString& relative);

// Every existing entry that matches relative, each component in every spelling, in findNoCase's order
// of preference (what findNoCase finds comes first).
QStringList findAllNoCase(const QString& dir, const QString& relative);

// findNoCase's path for the components that exist, the rest as given (the spelling to create them with).
QString resolveNoCase(const QString& dir, const QString& relative);

} // namespace quor::os

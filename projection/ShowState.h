#pragma once
// quorshow's program-wide values (one document open at a time).
#include <QString>
#include <QStringList>

namespace quor::show {

inline const QString ShowTitle = QStringLiteral("quorshow");
// Installed read-only data (templates, icons, the start-up picture), ending in "/".
inline QString AppDir;
// The writable "set" folder: the recent list and the defaults file QVSET.cfg, ending in "/".
inline QString SetDir;
inline const QString QVTYFilter = QStringLiteral("quorshow文件(*.QVTY)|*.QVTY|");

// The open document's file; replaced only by a successful opening.
inline QString DocPath;
// The edit password was refused: every write to the open document is refused.
inline bool DocReadOnly = false;
inline bool PwdOpenOK = false;
inline bool PwdEditOK = false;
// Set by the user-list test: the open document may be played.
inline bool PlayAllowed = false;
// Questions listed by ReadDBEdit.
inline int TiMuCount = 0;
// The editor's current question (its xh, 0 when none) and the id of the question shown last.
inline int CurXH = 0;
inline qint64 CurID = 0;
// Set by the editor's play command, never cleared: the player's "end" returns to the editor.
inline bool PlayFromEditor = false;
// 222 once the player window has been made.
inline int QVLoaded = 0;
// The decoded settings strings of ReadDBSet (places 0 to 19).
inline QStringList DBSetStr = QStringList(20);

// Sets AppDir and SetDir from the platform's folders.
void InitShowPaths();

} // namespace quor::show

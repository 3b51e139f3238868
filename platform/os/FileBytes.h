#pragma once
// Reading and writing the bytes of files durably: every failure throws quor::Error naming the file,
// and a write counts only once it is synced.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

class QFile;

namespace quor {

// Whole-file and positioned file access for files the program keeps; failures throw quor::Error with the file's name. Files are opened
// unbuffered: every write goes to the system at once and its failure is seen where it happens.
void OpenStoreFile(QFile& file, int mode); // a QIODevice::OpenMode
// count bytes from 0-based offset; what lies beyond the end reads as zeros.
QByteArray ReadAt(QFile& file, qint64 offset, qint64 count);
// Writes bytes at 0-based offset (a gap after the end is filled with zeros).
void WriteAt(QFile& file, qint64 offset, const QByteArray& bytes);
// Makes the file's written bytes durable (fdatasync).
void SyncFile(QFile& file);
// Makes the folder's entries (a file just created in it) durable.
void SyncDir(const QString& dir);
// Makes the file at path durable, data and size (fsync), without writing to it.
void SyncPath(const QString& path);
// Renames from to to in one step, replacing a file at to (rename(2)); a failure throws and changes nothing.
void RenamePath(const QString& from, const QString& to);
// A name for a file being built beside target (hidden, random, ".part"): the caller removes it on failure.
QString PartPathBeside(const QString& target);
// Makes the file at part durable, puts it in target's place in one step (rename(2)) and makes the
// folder's entry durable: target is either the old file or the new one whole. A failure throws.
void CommitPartFile(const QString& part, const QString& target);
// All bytes of the file at path; a file that cannot be opened or read whole throws.
QByteArray ReadWholeFile(const QString& path);
// Writes bytes as the whole content of the file at path (replaced when it exists), synced. A
// failure removes what was written and throws.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

// The errno with which the folder of path would refuse to have a file made at path (an injected
// creation failure first): EROFS on a read-only file system, EACCES or EPERM without the right to
// write there; 0 when it takes files. A look only: making the file can still fail.
int CreateRefusal(const QString& path);
// True when a file of probeBytes cannot be written in the folder dir for want of room (a full disk or
// quota): for a failed write whose writer (the office) does not tell why. The probe file is removed.
bool NoRoomIn(const QString& dir, qint64 probeBytes);

// Bytes free for this user on the file system of the folder dir; -1 when it cannot be told. An
// injected write failure of dir (ENOSPC or EDQUOT) counts as none free.
qint64 FreeBytes(const QString& dir);

// The text of a write that failed with errno err, its cause in Chinese words (the system's own text
// only for rare ones); a full disk (or quota) starts with kDiskFull.
QString WriteFailureText(int err, const QString& path);
inline const QString kDiskFull = QStringLiteral("磁盘空间已满，文件写入失败！");

// Failures that cannot be made at will in a test (a full disk, a read-only folder, a refused tkbz
// update): when set, these helpers (and the content store) ask it before every creation, write and
// sync of a file (with the file's name), CreateRefusal before a look at a folder, FreeBytes (as a
// write of the folder) before a look at its room, and the content store
// before the tkbz update of a roll-over (with "tkbz"); a non-zero result makes that step fail as if
// the system had answered with that errno.
enum class FileOp { Create, Write, Sync, Marker };
extern std::function<int(FileOp op, const QString& path)> FileFault;

} // namespace quor

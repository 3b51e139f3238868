#pragma once
// Temporary files that hold unscrambled content live in folders only the user can enter.
//
// Layout: <temp>/quor-<uid>/ (0700, checked to be the user's own real folder) holds one folder per
// process, tmp-<letters>/ (0700), next to its lock file tmp-<letters>.lock that the owning process holds
// for its lifetime. A folder whose lock nobody holds belonged to a process that has ended.
#include <QString>

#include <memory>

class QLockFile;

namespace quor::os {

// The user's private temporary root, ending in "/"; created 0700 when missing. Throws quor::Error when
// the path exists but is not a folder owned by the user (a link or someone else's folder).
QString userTempRoot();

// One private folder, created 0700 under root and removed with its contents on destruction.
class PrivateTempDir {
public:
    explicit PrivateTempDir(const QString& root = userTempRoot());
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // The folder, ending in "/".
    const QString& path() const { return m_path; }
    // A full path in the folder of a file that does not exist yet: lower-case letters and ext ("doc" or ".doc").
    QString newFilePath(const QString& ext) const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// This process's private folder, ending in "/": made on first use, removed when the process exits normally.
QString privateTempDir();

// A new file name in privateTempDir() (see PrivateTempDir::newFilePath).
QString tempFilePath(const QString& ext);

// Removes the folders under root left by processes that have ended (crashed or killed); folders of
// running processes stay. Returns how many were removed.
int cleanStaleTempDirs(const QString& root = userTempRoot());

// count random letters from "a" to "z".
QString randomLetters(int count);

} // namespace quor::os

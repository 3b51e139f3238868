#pragma once
// A resource package opened for import: untrusted input, so the file is opened read-only (nothing in
// it can run or change), its header read once, and the whole file checked before anything is written
// to the bank. The import window opens it, shows and checks the header, and hands this same open
// package to the importer, which reads the rows through db().
#include "exchange/UDBinfo.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quor::exchange {

// The two row tables of a package and their columns after the bank's 29.
inline const QStringList kPackageRowTables{QStringLiteral("timu"), QStringLiteral("sjk")};
inline const QStringList kPackageBlockColumns{QStringLiteral("m0"), QStringLiteral("m1"), QStringLiteral("m2"),
                                              QStringLiteral("t2"), QStringLiteral("t3")};

inline const QString kPackageDamaged = QStringLiteral("资源包已损坏，不能导入！");
inline const QString kNoRoomForPackage = QStringLiteral("题库所在的磁盘空间不足：需要 %1 字节，可用 %2 字节");
inline const QString kPackagePagesDamaged = QStringLiteral("资源包文件的数据页已损坏。");

class Package {
public:
    Package() = default;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Opens path read-only and unchanging (nothing is written beside it) and reads its header (the
    // first row of sjbbz). Throws quor::Error with kPackageDamaged, a line break, the path and what
    // is wrong when the file is no database, holds a view or trigger, has no table sjbbz or no
    // header row, or the header is not UDBinfo::Size bytes; the package is then closed. An open
    // package is closed first.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    const QString& path() const { return m_path; }
    // The header as read at open().
    const UDBinfo& header() const { return m_header; }
    // sjbbz.科目: the exporting bank's subject name as text.
    const QString& subjectName() const { return m_subjectName; }
    db::Database& db() { return m_db; }

    // Checks the whole file: SQLite's quick_check (damaged pages give one line, the engine's own
    // go to stderr); sjbbz, timu and sjk are tables (not views) with the expected columns; every
    // row's m0 is 0 to 255, m1 and m2 are stored lengths, t2 holds m1 + 1 bytes when m1 > 0 and t3
    // m2 + 1 bytes when m2 > 0. Returns what is wrong, one line each; empty when the package is whole.
    QStringList check();
    // For a whole package: kNoRoomForPackage with the bytes needed and free when the disk holding
    // bankDir has no room for all blocks; empty otherwise.
    QString roomShortage(const QString& bankDir);
    // The bytes of all blocks (t2 and t3 of both tables) that an import appends.
    qint64 blockBytes();

private:
    db::Database m_db;
    QString m_path;
    UDBinfo m_header;
    QString m_subjectName;
};

} // namespace quor::exchange

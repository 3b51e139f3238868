#pragma once
// Small resource packages written row by row in the package layout (header row, question and paper
// rows with their stored blocks), and a snapshot of everything an import may change in a bank.
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "support/FileBytes.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace quor::test {

// The bank's 29 columns, then the content columns.
inline QString packageTableSql(const QString& table)
{
    return QStringLiteral(
               "CREATE TABLE %1 (库编号 INTEGER PRIMARY KEY AUTOINCREMENT, 教材版本 TEXT, 章 TEXT, 节 TEXT, 题号 NUMERIC,"
               " 题数 NUMERIC, 题型 TEXT, 题目文本 TEXT, 答案文本 TEXT, 知识点 TEXT, 题号字母 TEXT, 难度 TEXT, 时间 TEXT,"
               " 地区 TEXT, 考试类型 TEXT, 年级 TEXT, 科类 TEXT, 最后引用 DATETIME, 引用次数 NUMERIC, 试题来源 TEXT,"
               " 自定义1 TEXT, 自定义2 TEXT, 录入时间 DATETIME, 更新时间 DATETIME, 升级包 TEXT, 试题属性 TEXT, 自定义3 TEXT,"
               " 升级包序号 NUMERIC, 自定义4 NUMERIC, m0 INTEGER, m1 REAL, m2 REAL, t2 BLOB, t3 BLOB)")
        .arg(table);
}

// One question or paper of a package: a few columns and its documents (empty: none).
struct PkgItem {
    QString source{};
    QString edition{};
    QString chapter{};
    QString section{};
    QByteArray ti{};
    QByteArray da{};
    quint8 seed = 7;
    QString examType = QStringLiteral("期中");
    QString time = QStringLiteral("2024");
    QString text = QStringLiteral("题");
    QString type = QStringLiteral("选择题");
};

class TestPackage {
public:
    // A package file at path with its header row (subject name only; the importer gets the header's
    // fields from the caller).
    explicit TestPackage(const QString& path) : m_path(path)
    {
        QFile::remove(path);
        m_db.open(path, true);
        m_db.execute(QStringLiteral("CREATE TABLE sjbbz (info BLOB, 科目 TEXT)"));
        m_db.execute(packageTableSql(QStringLiteral("timu")));
        m_db.execute(packageTableSql(QStringLiteral("sjk")));
        m_db.execute(QStringLiteral("insert into sjbbz (info, 科目) values (?, ?)"),
                     {QByteArray(1459, '\0'), QStringLiteral("高中物理")});
    }

    // Adds a row to timu or sjk; returns its number in the package.
    qint64 add(const QString& table, const PkgItem& it)
    {
        const QByteArray t2 = it.ti.isEmpty() ? QByteArray() : ScrambleDoc(it.ti, it.seed);
        const QByteArray t3 = it.da.isEmpty() ? QByteArray() : ScrambleDoc(it.da, it.seed);
        m_db.execute(QStringLiteral("insert into %1 (教材版本, 章, 节, 题目文本, 时间, 考试类型, 试题来源, 升级包, 自定义4,"
                                    " m0, m1, m2, t2, t3, 题型) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(table),
                     {it.edition, it.chapter, it.section, it.text, it.time, it.examType,
                      it.source.isNull() ? QVariant() : QVariant(it.source), QStringLiteral("来自别处"), 42, int(it.seed),
                      double(it.ti.size()), double(it.da.size()), t2.isEmpty() ? QVariant() : QVariant(t2),
                      t3.isEmpty() ? QVariant() : QVariant(t3), it.type});
        return m_db.lastInsertId();
    }

    db::Database& db() { return m_db; }
    const QString& path() const { return m_path; }
    void reopenReadOnly()
    {
        m_db.close();
        m_db.openReadOnly(m_path);
    }

private:
    QString m_path;
    db::Database m_db;
};

// Everything of the open bank an import may change.
struct BankSnapshot {
    QList<QVariantList> timu, sjk, zhengjuan, shengji, tkbz, sequence;
    QMap<QString, QByteArray> files; // name -> sha1 of the content-store files
    int datBinNo = 0, sjkBinNo = 0;

    static BankSnapshot take()
    {
        BankSnapshot s;
        s.timu = ProgramBank().DBCn.rows(QStringLiteral("select * from timu order by 库编号"));
        s.sjk = ProgramBank().DBCn.rows(QStringLiteral("select * from sjk order by 库编号"));
        s.zhengjuan = ProgramBank().DBCn.rows(QStringLiteral("select * from 整卷 order by 编号"));
        s.shengji = ProgramBank().DBCn.rows(QStringLiteral("select * from 升级 order by rowid"));
        s.tkbz = ProgramBank().DBCn.rows(QStringLiteral("select * from tkbz order by 编号"));
        // The numbers the engine gives next.
        s.sequence = ProgramBank().DBCn.rows(
            QStringLiteral("select name, seq from sqlite_sequence where name in ('timu', 'sjk') order by name"));
        const QStringList names = QDir(ProgramBank().DBDir).entryList({QStringLiteral("*.bin"), QStringLiteral("*.cdx")}, QDir::Files);
        for (const QString& n : names)
            s.files.insert(n, QCryptographicHash::hash(fileBytes(ProgramBank().DBDir + u'/' + n), QCryptographicHash::Sha1));
        s.datBinNo = ProgramBank().DatBinNo;
        s.sjkBinNo = ProgramBank().SjkBinNo;
        return s;
    }
    bool operator==(const BankSnapshot&) const = default;
};

// What a fetch hands out for the documents ti and da: each file with its closing zero byte, as the
// store keeps it; none for an empty one.
inline QPair<QByteArray, QByteArray> asFetched(QByteArray ti, QByteArray da)
{
    if (!ti.isEmpty())
        ti.append('\0');
    if (!da.isEmpty())
        da.append('\0');
    return {ti, da};
}

// The documents of item id of the open bank as fetched; "none" when the fetch fails.
inline QPair<QByteArray, QByteArray> fetched(StoreKind kind, qint64 id)
{
    DocFetch f;
    const bool ok = kind == StoreKind::Dat ? GetDoc(ProgramBank(), f, id, QStringLiteral("test")) : GetDocSJ(ProgramBank(), f, id, QStringLiteral("test"));
    if (!ok)
        return {QByteArray("none"), QByteArray("none")};
    return {f.tiFile.isEmpty() ? QByteArray() : fileBytes(f.tiFile),
            f.daFile.isEmpty() ? QByteArray() : fileBytes(f.daFile)};
}

} // namespace quor::test

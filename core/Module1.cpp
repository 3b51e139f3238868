/*
 * Opens the bank database and copies blob fields to and from files. OpenDB checks the path first,
 * then derives DBDir, opens DBCn and reads the two container numbers last, because those lookups
 * query through DBCn. They also go through the shared rsWork1, so rows it held before are gone
 * after an opening. Both SaveBin overloads end in one template and differ only in how they name
 * the field.
 */
#include "core/Module1.h"

#include "core/BankState.h"
#include "core/ContentStore.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quor {

using ui::ErrorScope;

namespace {

// A tkbz marker row's id as a container number.
int containerNumber(const QVariant& id)
{
    bool ok = false;
    const int n = id.toString().trimmed().toInt(&ok);
    // A blank field throws here instead of giving 0: " 5 " becomes 5, while "" and "5a" fail.
    if (!ok)
        throw Error(QStringLiteral("类型不匹配：") + id.toString());
    return n;
}

void readContainerNumber(ErrorScope& s, int row, int& target)
{
    // rsWork1 may still be open from other work, so it is closed before the new query.
    s.step([&] { CloseRS(rsWork1); });
    s.step([&] { rsWork1.open(DBCn, QStringLiteral("select * from tkbz where 编号=?"), {row}); });
    s.step([&] { target = containerNumber(rsWork1.value(1)); });
    s.step([&] { rsWork1.close(); });
}

template <class Field>
void saveBin(const QString& path, db::Recordset& rs, const Field& field)
{
    ErrorScope::run(QStringLiteral("Public Sub SaveBin/Module1"), [&] {
        const QByteArray bytes = ReadWholeFile(path);
        // A non-null empty array keeps an empty file apart from a missing value.
        rs.setValue(field, bytes.isNull() ? QByteArray("") : bytes);
    });
}

} // namespace

void OpenDB()
{
    ErrorScope::run(QStringLiteral("Public Sub OpenDB/Module1"), [&](ErrorScope& s) {
        if (DBPath.isEmpty() || !QFileInfo(DBPath).isFile()) {
            ui::MsgBox(DBPath + QStringLiteral("\n题库文件不存在！"));
            return;
        }
        s.step([&] {
            // The folder without a trailing separator: a bank in the root folder gives "".
            const QString full = QDir::fromNativeSeparators(QFileInfo(DBPath).absoluteFilePath());
            DBDir = full.left(full.lastIndexOf(QLatin1Char('/')));
        });
        s.step([&] { DBCn.open(DBPath); });
        readContainerNumber(s, 3, DatBinNo);
        readContainerNumber(s, 4, SjkBinNo);
    });
}

void CloseRS(db::Recordset& rs)
{
    ErrorScope::run(QStringLiteral("Public Sub CloseRS/Module1"), [&] {
        if (rs.isOpen())
            rs.close();
    });
}

void GetBin(const QVariant& field, const QString& path)
{
    ErrorScope::run(QStringLiteral("Public Sub GetBin/Module1"), [&] {
        const QByteArray bytes = field.toByteArray();
        // This test must come before the open: Truncate would empty an existing file even with
        // nothing to write.
        if (bytes.isEmpty())
            return;
        QFile file(path);
        // Writing fewer bytes than given counts as a failure, just like a failed open.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            throw Error(QStringLiteral("写入文件失败：") + path + QStringLiteral("（") + file.errorString()
                        + QStringLiteral("）"));
        }
    });
}

void SaveBin(const QString& path, db::Recordset& rs, const QString& field)
{
    saveBin(path, rs, field);
}

void SaveBin(const QString& path, db::Recordset& rs, int field)
{
    saveBin(path, rs, field);
}

} // namespace quor

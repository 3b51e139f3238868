/*
 * Locates the bank template and copies it into the fixture's temporary folder as an owner-writable
 * file; the path is set before the copy, so it holds even when copying fails.
 */
#include "FixtureBank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quor::test {

QString FixtureBank::templatePath()
{
    QString dir = qEnvironmentVariable("QUOR_DATA_DIR");
    // An unset variable and an empty one alike fall back to a path relative to the executable.
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quor");
    return QDir(dir).filePath(QStringLiteral("MYTK.dll"));
}

FixtureBank::FixtureBank(const QString& fileName)
{
    m_path = m_dir.filePath(fileName);
    const QString source = templatePath();
    if (!QFile::copy(source, m_path)) {
        ADD_FAILURE() << "cannot copy the bank template " << source.toStdString();
        return;
    }
    // The installed template may be read-only; the copy is a working bank.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace quor::test

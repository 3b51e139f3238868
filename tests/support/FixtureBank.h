#pragma once
// A fresh bank file copied from the shipped template into its own temporary folder.
// The folder and everything in it are removed when the fixture goes.
#include <QString>
#include <QTemporaryDir>

namespace quor::test {

class FixtureBank {
public:
    // Copies MYTK.dll (from $QUOR_DATA_DIR, else the build tree's share/quor) to <temp>/<fileName>.
    // Fails the current test (and leaves path() naming a missing file) when the template is absent.
    explicit FixtureBank(const QString& fileName = QStringLiteral("测试题库.TDB"));

    const QString& path() const { return m_path; } // the bank file
    QString dir() const { return m_dir.path(); }    // its folder, no trailing separator
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Path of the shipped template.
    static QString templatePath();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace quor::test

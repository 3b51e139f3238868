#pragma once
// Offices lacking a part: a copy of the office's installation as a tree of links to its files, some left
// out (for QUOR_OFFICE_HOME; the programs that find their folder from their own path are copied), and a
// start program whose office's Python cannot start.
#include "platform/office/OfficeApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

namespace quor::test {

class OfficeTree {
public:
    // left: paths under the office's folder ("program/pythonscript.py") that the copy lacks; written: ones
    // it holds with other contents.
    explicit OfficeTree(const QStringList& left, const QList<std::pair<QString, QByteArray>>& written = {})
    {
        const QString from = office::OfficeApp::officeHome();
        QStringList replaced = left;
        for (const auto& w : written)
            replaced << w.first;
        copy(from, m_dir.path(), from, replaced);
        for (const auto& [file, contents] : written) {
            QFile f(m_dir.filePath(file));
            if (f.open(QIODevice::WriteOnly))
                f.write(contents);
        }
    }
    QString path() const { return m_dir.path(); }

private:
    // program/ and program/services/ are folders of links, any other folder one link.
    static void copy(const QString& from, const QString& to, const QString& home, const QStringList& left)
    {
        static const QStringList kOwnPath{QStringLiteral("soffice"), QStringLiteral("soffice.bin"),
                                          QStringLiteral("oosplash")};
        QDir().mkpath(to);
        for (const QFileInfo& e : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const QString relative = QDir(home).relativeFilePath(e.filePath());
            const QString target = to + QLatin1Char('/') + e.fileName();
            if (left.contains(relative))
                continue;
            if (relative == QStringLiteral("program") || relative == QStringLiteral("program/services"))
                copy(e.filePath(), target, home, left);
            else if (relative.startsWith(QStringLiteral("program/")) && kOwnPath.contains(e.fileName()))
                QFile::copy(e.filePath(), target);
            else
                QFile::link(e.filePath(), target);
        }
    }

    QTemporaryDir m_dir;
};

// A start program (OfficeApp::setStartProgram) that runs the office with a PYTHONHOME that holds no Python,
// and counts its starts.
class OfficeWithBrokenPython {
public:
    OfficeWithBrokenPython()
    {
        QFile f(program());
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("#!/bin/sh\necho start >> '%1'\nPYTHONHOME=/nonexistent exec '%2' \"$@\"\n")
                        .arg(m_dir.filePath(QStringLiteral("starts")), office::OfficeApp::officeProgram())
                        .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QString program() const { return m_dir.filePath(QStringLiteral("office")); }
    int starts() const
    {
        QFile f(m_dir.filePath(QStringLiteral("starts")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace quor::test

#pragma once
// Each test gets its own program folders: AppDir, SysDir and PicDir under a fresh temporary folder.
#include "core/bank/ProgramState.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quor::test {

class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        AppDir = m_root.path() + QStringLiteral("/app/");
        SysDir = m_root.path() + QStringLiteral("/home/sys/");
        PicDir = AppDir + QStringLiteral("MyPic/");
        QDir().mkpath(AppDir);
        QDir().mkpath(SysDir);
        QDir().mkpath(PicDir);
    }

    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

} // namespace quor::test

/*
 * Checks that the run's program folder is set, exists and isn't the home folder.
 */
#include <QDir>
#include <gtest/gtest.h>

TEST(Smoke, ProgramFolderIsPrivateTemp)
{
    const QString home = qEnvironmentVariable("QUOR_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_NE(QDir(home).absolutePath(), QDir::homePath());
}

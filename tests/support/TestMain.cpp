// Common main of the test executables: a QApplication (widgets run on the platform CTest chose)
// and a fresh writable program folder, so no test touches the user's own files.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Static, and made before anything else: it is removed only after every static object made later
    // has gone, the office (whose profile and lock file live in it) included.
    static QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QUOR_HOME"))
        qputenv("QUOR_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

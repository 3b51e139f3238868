/*
 * Exercises the single-instance guard by creating both instances inside one process. The first
 * holder of a name owns a marker file in the user's temp folder and receives text from later ones
 * as a signal. Each case uses a fresh random name, so cases cannot meet each other's markers.
 * Messages are awaited in a running event loop, because receiver and sender share the thread.
 */
#include "OsTestUtil.h"
#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"
#include "platform/os/SingleInstance.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace quor;

namespace {

QString uniqueName()
{
    return "quor-test-" + os::randomLetters(10);
}

} // namespace

TEST(SingleInstance, SecondInstanceReachesTheFirst)
{
    const QString name = uniqueName();
    os::SingleInstance first(name);
    os::SingleInstance second(name);
    EXPECT_TRUE(first.isFirst());
    EXPECT_FALSE(second.isFirst());

    QSignalSpy spy(&first, &os::SingleInstance::messageReceived);
    EXPECT_TRUE(second.sendToFirst("MAKE/home/教师/第一课.QVTY"));
    // An empty message is still a message: it has to raise the signal too, which makes the
    // expected count 2.
    EXPECT_TRUE(second.sendToFirst(""));
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 3000));
    // Fatal on purpose, since the at() calls below would index past the end of a shorter list.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "MAKE/home/教师/第一课.QVTY");
    EXPECT_EQ(spy.at(1).at(0).toString(), "");
}

TEST(SingleInstance, FirstAgainOnceTheFirstHasEnded)
{
    const QString name = uniqueName();
    auto first = std::make_unique<os::SingleInstance>(name);
    ASSERT_TRUE(first->isFirst());
    first.reset();
    os::SingleInstance next(name);
    EXPECT_TRUE(next.isFirst());
}

TEST(SingleInstance, MarkerOfACrashedInstanceDoesNotCount)
{
    const QString name = uniqueName();
    // The marker file exists, but the process it names has ended, so the new instance must take it
    // over and also be reachable.
    quor::test::writeLockOfEndedProcess(os::userTempRoot() + name + ".instance");
    os::SingleInstance instance(name);
    EXPECT_TRUE(instance.isFirst());
    QSignalSpy spy(&instance, &os::SingleInstance::messageReceived);
    os::SingleInstance second(name);
    EXPECT_FALSE(second.isFirst());
    EXPECT_TRUE(second.sendToFirst("x"));
    EXPECT_TRUE(spy.wait(3000));
}

TEST(SingleInstance, UnreachableFirstGivesFalse)
{
    const QString name = uniqueName();
    QLockFile marker(os::userTempRoot() + name + ".instance"); // a first instance without a socket
    ASSERT_TRUE(marker.tryLock(0));
    os::SingleInstance second(name);
    EXPECT_FALSE(second.isFirst());
    EXPECT_FALSE(second.sendToFirst("x", 500));
}

TEST(SingleInstance, NameMustNotLeaveTheFolder)
{
    // The name becomes part of a file path, so "../x" would put the marker outside the temp
    // folder.
    for (const char* bad : {"", "../x", "a/b", ".hidden"})
        EXPECT_THROW(os::SingleInstance{QString::fromUtf8(bad)}, Error) << bad;
}

// Stored password hashes come from files the user is handed: only the program's own kind is computed.
#include "core/password/Password.h"
#include "support/ThreadCpu.h"


#include <gtest/gtest.h>

using namespace quor;

TEST(Password, TheProgramsOwnHashChecksExactly)
{
    const QString pw = QStringLiteral("课堂 Pw");
    const QByteArray h = password::hash(pw);
    EXPECT_NE(h, password::hash(pw)); // salted
    EXPECT_TRUE(password::verify(h, pw));
    for (const QString& other : {QStringLiteral("课堂 pw"), QStringLiteral("课堂 Pw "), QString()})
        EXPECT_FALSE(password::verify(h, other)) << other.toStdString();
}

// A hash whose algorithm, cost settings or shape differ from the program's own is refused without
// being computed, so a file cannot make a check slower than the program's own.
TEST(Password, ATamperedHashMatchesNothingAndReturnsAtOnce)
{
    const QString pw = QStringLiteral("密码pw");
    const QByteArray own = password::hash(pw);
    qint64 start = test::threadCpuNs();
    ASSERT_TRUE(password::verify(own, pw));
    const qint64 ownTime = test::threadCpuNs() - start;

    auto replaced = [&](const char* from, const char* to) { return QByteArray(own).replace(from, to); };
    struct Case {
        const char* what;
        QByteArray hash;
    };
    const Case cases[] = {
        {"higher time cost", replaced(",t=2,", ",t=40,")},
        {"lower time cost", replaced(",t=2,", ",t=1,")},
        {"higher memory cost", replaced("$m=65536,", "$m=262144,")},
        {"more lanes", replaced(",p=1$", ",p=4$")},
        {"other algorithm", replaced("$argon2id$", "$argon2i$")},
        {"other version", replaced("$v=19$", "$v=16$")},
        {"cut short", own.left(own.size() - 4)},
        {"longer digest", own + "AAAA"},
        {"not base64", QByteArray(own).replace(own.size() - 3, 1, "*")},
        {"garbage", QByteArrayLiteral("\x01\xff$argon2id$v=19$m=65536")},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.hash, own);
        start = test::threadCpuNs();
        EXPECT_FALSE(password::verify(c.hash, pw));
        EXPECT_LT(test::threadCpuNs() - start, ownTime / 4);
    }
    // The hash of the program's own kind still checks.
    EXPECT_TRUE(password::verify(own, pw));
}

/*
 * Checks the small system helpers: GUIDs, GBK conversion, media detection, text files, launching,
 * and how failed writes are reported. Most cases are tables of input and expected result, and
 * those that touch the disk work in a temporary folder of their own. The write failures are
 * simulated through the global FileFault hook, which returns an errno for a chosen file operation,
 * or 0 to let it pass. The hook must be set back to nullptr after each use, or later writes would
 * fail as well.
 */
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Gbk.h"
#include "platform/os/Guid.h"
#include "platform/os/Launch.h"
#include "platform/os/Media.h"
#include "platform/os/TextFile.h"
#include "support/PrintQt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace quor;

TEST(Guid, NewGuidsAreDistinctInTheBracedUpperCaseForm)
{
    const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    const QString a = os::newGuid();
    const QString b = os::newGuid();
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

TEST(Gbk, RoundTripGivesTheCodePageBytes)
{
    // Each pair is checked in both directions. The literal before "abc" is split because a hex
    // escape takes every hex digit that follows it, so \xC4abc would be read as one oversized
    // escape. The euro sign is the single byte 0x80, while the Chinese characters and the
    // full-width comma take two bytes each.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"中", "\xD6\xD0"},
        {"中文abc", "\xD6\xD0\xCE\xC4" "abc"},
        {"试卷，题目", "\xCA\xD4\xBE\xED\xA3\xAC\xCC\xE2\xC4\xBF"},
        {"€", "\x80"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::toGbk(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(os::fromGbk(c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(Gbk, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The emoji is two UTF-16 units in a QString but must give one question mark, not two.
    EXPECT_EQ(os::toGbk(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    // 0xD6 opens a double-byte character whose second byte is missing. It must still decode to
    // exactly one character after the 'a', neither dropped nor doubled; which character that is
    // stays open here.
    const QString decoded = os::fromGbk(QByteArray("a\xD6", 2)); // truncated double byte
    EXPECT_TRUE(decoded.startsWith('a'));
    EXPECT_EQ(decoded.size(), 2);
}

TEST(Media, OpticalFileSystemTypes)
{
    // The type is compared without regard to case. A read-only type such as squashfs is not
    // optical for that reason alone, and an empty type counts as not optical.
    const struct {
        QByteArray type;
        bool optical;
    } cases[] = {
        {"iso9660", true}, {"ISO9660", true}, {"udf", true}, {"cd9660", true},
        {"ext4", false},   {"tmpfs", false},  {"proc", false}, {"squashfs", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::isOpticalFileSystem(c.type), c.optical) << c.type.toStdString();
}

TEST(Media, NormalFolderIsNeitherOpticalNorReadOnly)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(os::isOnOpticalMedia(tmp.path()));
    EXPECT_FALSE(os::isOnReadOnlyFileSystem(tmp.path()));
    // A mount that is not backed by a disk at all must not be taken for a disc either.
    EXPECT_FALSE(os::isOnOpticalMedia("/proc"));
}

TEST(TextFile, SplitLinesTakesCrLfAndLf)
{
    // A line break ends a line rather than starting another, so "a\nb" and "a\nb\n" would both
    // give two lines, "\n" gives one empty line and "" gives none. A carriage return is removed
    // only in front of a line feed: in "a\rb\n" it stays inside the line.
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\rb\n", {"a\rb"}},
        {"\n", {""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::splitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextFile, ReadsUtf8WithBomAndCrLfWritesLf)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/设置.cfg";
    {
        // The inner scope closes the file, so its buffered bytes are on disk before the reads
        // below.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" "宋体\r\n12\r\n");
    }
    // The byte order mark is gone from the text and each CR LF has become a plain LF.
    EXPECT_EQ(os::readTextFile(path), std::optional<QString>("宋体\n12\n"));
    EXPECT_EQ(os::readTextLines(path), std::optional<QStringList>({"宋体", "12"}));
    // A missing file gives nullopt, which callers can tell apart from an empty file.
    EXPECT_EQ(os::readTextFile(tmp.path() + "/none.cfg"), std::nullopt);

    // Writing replaces the old content entirely: no byte order mark, LF alone, and a line feed
    // after the last line too.
    os::writeTextLines(path, {"黑体", "", "3"});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("黑体\n\n3\n"));
    // Unlike reading, writing reports failure by throwing; the missing parent folders are not
    // created.
    EXPECT_THROW(os::writeTextFile(tmp.path() + "/no/such/folder.cfg", "x"), Error);
}

TEST(Launch, DocumentUrlForPathsAndAddresses)
{
    const QString cwd = QDir::currentPath();
    // In a plain path, '#' and '?' belong to the file name. Parsed as a URL, they would start a
    // fragment and a query and cut the name short.
    EXPECT_EQ(os::documentUrl("/tmp/卷 #1?.doc").toLocalFile(), "/tmp/卷 #1?.doc");
    // A relative path is resolved against the current folder, while text that already has a
    // scheme, as in the next three checks, is kept as a URL.
    EXPECT_EQ(os::documentUrl("a.doc").toLocalFile(), cwd + "/a.doc");
    EXPECT_EQ(os::documentUrl("https://example.org/x?y=1#z").toString(), "https://example.org/x?y=1#z");
    EXPECT_EQ(os::documentUrl("mailto:a@example.org").scheme(), "mailto");
    EXPECT_EQ(os::documentUrl("file:///tmp/a.doc").toLocalFile(), "/tmp/a.doc");
}

TEST(Launch, ProgramGetsItsArgumentsUntouchedByAShell)
{
    const QString touch = QStandardPaths::findExecutable("touch");
    ASSERT_FALSE(touch.isEmpty());
    QTemporaryDir tmp;
    // The name holds a space, a command substitution, quotes, a semicolon and a wildcard. A shell
    // would expand or split it, whereas touch started directly creates one file with exactly this
    // name.
    const QString target = tmp.path() + "/x $(echo y) 'z'; *.txt";
    ASSERT_TRUE(os::startProgram(touch, {target}));
    // The start does not wait for the program to end, so the file is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target); }, 5000));
    // One entry with the full name shows that the argument was not broken into several files.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
    EXPECT_FALSE(os::startProgram(tmp.path() + "/no-such-program"));
}

// The room left in a folder, judged by a probe that fails as a full disk fails (at its write or its
// sync, a quota too) and leaves no file either way.
TEST(NoRoomIn, OnlyAWriteRefusedForRoomCountsAndTheProbeGoes)
{
    const struct {
        const char* what;
        FileOp op;
        int err;
        bool full;
    } cases[] = {
        {"room", FileOp::Write, 0, false},
        {"full at the write", FileOp::Write, ENOSPC, true},
        {"quota at the sync", FileOp::Sync, EDQUOT, true},
        {"another write failure", FileOp::Write, EIO, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileFault = [&](FileOp op, const QString&) { return op == c.op ? c.err : 0; };
        EXPECT_EQ(NoRoomIn(dir.path(), 100000), c.full);
        FileFault = nullptr;
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// A data file that cannot be made durable names its cause in Chinese: the system's English only for
// a cause too rare to have words of its own, and a full disk as the common full-disk sentence.
TEST(WriteFailure, ASyncFailureNamesItsCauseInChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dat1.bin"));
    const auto failure = [&](int err) {
        FileFault = [&](FileOp op, const QString& p) { return op == FileOp::Sync && p == path ? err : 0; };
        QString text;
        try {
            WriteWholeFile(path, QByteArray("abc"));
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            text = e.text();
        }
        FileFault = nullptr;
        EXPECT_FALSE(QFileInfo::exists(path));
        return text;
    };
    const struct {
        int err;
        const char* reason; // nullptr: the system's own text
    } cases[] = {
        {EIO, "磁盘读写出错"},
        {EROFS, "磁盘是只读的"},
        {EACCES, "没有写入的权限"},
        {EPERM, "没有写入的权限"},
        {EFBIG, "文件超出了允许的大小"},
        {ESTALE, "网络文件夹已断开"},
        {EPROTO, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const QString reason = c.reason ? QString::fromUtf8(c.reason) : QString::fromLocal8Bit(std::strerror(c.err));
        EXPECT_EQ(failure(c.err),
                  QStringLiteral("文件写入失败：") + path + QStringLiteral("（") + reason + QStringLiteral("）"));
    }
    EXPECT_EQ(failure(EDQUOT), kDiskFull + QStringLiteral("\n") + path);
}

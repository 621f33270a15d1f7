#include "SafeFileWrite.h"

#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray bytesOfLength(qint64 length, char fill)
{
    QByteArray bytes(length, fill);
    for (qint64 at = 99; at < length; at += 100)
        bytes[at] = '\n';
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

SafeFileWrite::Contents writing(const QByteArray &bytes)
{
    return [bytes](QIODevice &device, Error *) { return device.write(bytes) == bytes.size(); };
}

// A careless writer: it overlooks a failed write and answers success.
SafeFileWrite::Contents writingCarelessly(const QByteArray &bytes)
{
    return [bytes](QIODevice &device, Error *) {
        device.write(bytes);
        return true;
    };
}

struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Names in `folder` other than the given ones: temporaries left behind.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

} // namespace

TEST(SafeFileWrite, AFullDiskLeavesTheFileAsItWasAndSaysWhy)
{
    const struct {
        const char *name;
        qint64 room;
        bool careless;
    } cases[] = {
        {"no room", 0, false},
        {"one page of room", 4096, false},
        {"one page of room, writer overlooks the failure", 4096, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk;
        if (!disk.isMounted())
            GTEST_SKIP() << "no right to mount a small file system here";
        const QString path = disk.filePath(QStringLiteral("small.csv"));
        const QByteArray original = bytesOfLength(10 * 1024, 'o');
        ASSERT_TRUE(writeFile(path, original));
        ASSERT_TRUE(disk.fill(c.room));

        SafeFileWrite write(path);
        const QByteArray bigger = bytesOfLength(12 * 1024, 'n');
        EXPECT_EQ(write.write(c.careless ? writingCarelessly(bigger) : writing(bigger), nullptr),
                  c.careless ? SafeFileWrite::Outcome::WriteFailed : SafeFileWrite::Outcome::ContentsFailed);
        if (c.careless)
            EXPECT_TRUE(write.failureReason().contains(QStringLiteral("No space left"))
                        || write.failureReason().contains(QStringLiteral("bytes reached the disk")))
                << write.failureReason().toStdString();
        EXPECT_EQ(TestSupport::fileContents(path), original);
        EXPECT_EQ(leftovers(disk.filePath({}), {"small.csv", ".filler"}), QStringList());
    }
}

TEST(SafeFileWrite, AWriteCutShortIsRefusedAndTheFileKept)
{
    // No mount needed: writes past the limit fail as on a full disk.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.csv"));
    const QByteArray original = bytesOfLength(2000, 'o');
    ASSERT_TRUE(writeFile(path, original));
    const QByteArray longer = bytesOfLength(10000, 'n');
    for (bool careless : {false, true}) {
        SCOPED_TRACE(careless ? "careless writer" : "writer that checks");
        SafeFileWrite write(path);
        SafeFileWrite::Outcome outcome;
        {
            FileSizeLimit limit(4096);
            outcome = write.write(careless ? writingCarelessly(longer) : writing(longer), nullptr);
        }
        EXPECT_NE(outcome, SafeFileWrite::Outcome::Written);
        if (careless)
            EXPECT_FALSE(write.failureReason().isEmpty());
        EXPECT_EQ(TestSupport::fileContents(path), original);
        EXPECT_EQ(leftovers(folder.path(), {"kept.csv"}), QStringList());
    }
    SafeFileWrite write(path);
    EXPECT_EQ(write.write(writing(longer), nullptr), SafeFileWrite::Outcome::Written);
    EXPECT_EQ(TestSupport::fileContents(path), longer);
}

TEST(SafeFileWrite, TheFileKeepsItsModeGroupAndUserAttributes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.csv"));
    ASSERT_TRUE(writeFile(path, "old\n"));
    const QByteArray encodedPath = QFile::encodeName(path);
    ASSERT_EQ(::chmod(encodedPath.constData(), 0640), 0);
    // As root any group will do; otherwise only the user's own groups can be
    // given to a file, and the default one proves nothing.
    const gid_t otherGroup = ::geteuid() == 0 ? ::getegid() + 4242 : gid_t(-1);
    const bool changesGroup = otherGroup != gid_t(-1) && ::chown(encodedPath.constData(), uid_t(-1), otherGroup) == 0;
    const bool hasAttribute = ::setxattr(encodedPath.constData(), "user.tabwright.test", "kept", 4, 0) == 0;

    SafeFileWrite write(path);
    ASSERT_EQ(write.write(writing("new\n"), nullptr), SafeFileWrite::Outcome::Written);
    EXPECT_EQ(TestSupport::fileContents(path), "new\n");
    const struct stat status = statusOf(path);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (changesGroup)
        EXPECT_EQ(status.st_gid, otherGroup);
    if (hasAttribute) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(encodedPath.constData(), "user.tabwright.test", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    if (!changesGroup || !hasAttribute)
        GTEST_SKIP() << (changesGroup ? "" : "no other group can be given here; ")
                     << (hasAttribute ? "" : "this file system keeps no user attributes");
}

TEST(SafeFileWrite, AHardLinkedFileIsWrittenInPlaceAndPutBackWhenTheWriteFails)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("linked.csv"));
    const QString link = folder.filePath(QStringLiteral("other-name.csv"));
    const QByteArray original = bytesOfLength(2000, 'o');
    ASSERT_TRUE(writeFile(path, original));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    const ino_t inode = statusOf(path).st_ino;

    const struct {
        const char *name;
        SafeFileWrite::Contents contents;
        rlim_t sizeLimit; // 0: none
        SafeFileWrite::Outcome outcome;
    } cases[] = {
        {"writer fails halfway",
         [](QIODevice &device, Error *error) {
             device.write(bytesOfLength(5000, 'h'));
             reportError(error, Error("test", 1, "stopped"));
             return false;
         },
         0, SafeFileWrite::Outcome::ContentsFailed},
        {"disk fills up", writing(bytesOfLength(10000, 'f')), 4096, SafeFileWrite::Outcome::ContentsFailed},
        {"careless writer on a full disk", writingCarelessly(bytesOfLength(10000, 'c')), 4096,
         SafeFileWrite::Outcome::WriteFailed},
        {"shorter contents", writing("short\n"), 0, SafeFileWrite::Outcome::Written},
    };
    QByteArray expected = original;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SafeFileWrite write(path);
        SafeFileWrite::Outcome outcome;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            Error error;
            outcome = write.write(c.contents, &error);
        }
        EXPECT_EQ(outcome, c.outcome) << write.failureReason().toStdString();
        EXPECT_TRUE(write.wroteInPlace());
        EXPECT_TRUE(write.fileUnchanged());
        if (outcome == SafeFileWrite::Outcome::Written)
            expected = "short\n";
        EXPECT_EQ(TestSupport::fileContents(path), expected);
        EXPECT_EQ(TestSupport::fileContents(link), expected);
        EXPECT_EQ(statusOf(path).st_ino, inode);
        EXPECT_EQ(statusOf(path).st_nlink, 2u);
        EXPECT_EQ(leftovers(folder.path(), {"linked.csv", "other-name.csv"}), QStringList());
    }
}

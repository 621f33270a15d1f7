/*
 * Checks SafeFileWrite, which writes new file contents through a Contents callback. A plain file
 * is replaced: a temporary is written, synced, named and renamed over it. A file with another hard
 * link is written in place, after a copy of it is kept aside and a note is made in
 * InterruptedWrites::folder(), so that InterruptedWrites can offer the copy after a kill. The
 * cases cover full disks and file size limits, careless writers, keeping mode, group and user
 * attributes, failing and throwing writers, kills at each named stop, names of 255 bytes, notes
 * that cannot be written, a symlink put in the file's place, and the order in which steps reach
 * the disk. Each case checks the Outcome, the file's contents and that nothing is left behind.
 */
#include "tabwright/platform/SafeFileWrite.h"

#include "tabwright/platform/FileIdentity.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/PosixFile.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "WriteHelper.h"
#include "WriteStatePrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tabwright;

namespace {

// Sets up files directly, without SafeFileWrite. It answers true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

SafeFileWrite::Contents writing(const QByteArray &bytes)
{
    // This writer reports failure when the device takes fewer bytes than it was given.
    return [bytes](QIODevice &device, Error *) { return device.write(bytes) == bytes.size(); };
}

// A careless writer: it overlooks a failed write and answers success.
SafeFileWrite::Contents writingCarelessly(const QByteArray &bytes)
{
    // This writer ignores what device.write answered.
    return [bytes](QIODevice &device, Error *) {
        device.write(bytes);
        return true;
    };
}

struct stat statusOf(const QString &path)
{
    // The struct starts zeroed, so it stays all zeros if stat fails.
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Names in `folder` other than the given ones: temporaries left behind.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    // Hidden is included so that dot-named files such as .filler are seen too.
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
        // The bytes left free on the small disk after filling it.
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
            GTEST_SKIP() << SmallDisk::whatItNeeds();
        const QString path = disk.filePath(QStringLiteral("small.csv"));
        const QByteArray original = linesOf(10 * 1024, 'o');
        ASSERT_TRUE(writeFile(path, original));
        ASSERT_TRUE(disk.fill(c.room));

        SafeFileWrite write(path);
        const QByteArray bigger = linesOf(12 * 1024, 'n');
        // A writer that checks fails with ContentsFailed. A careless writer's failure is caught by
        // SafeFileWrite itself, as WriteFailed, with a reason from the system error or from a byte
        // count.
        EXPECT_EQ(write.write(c.careless ? writingCarelessly(bigger) : writing(bigger), nullptr),
                  c.careless ? SafeFileWrite::Outcome::WriteFailed : SafeFileWrite::Outcome::ContentsFailed);
        if (c.careless)
            EXPECT_TRUE(write.failureReason().contains(QStringLiteral("No space left"))
                        || write.failureReason().contains(QStringLiteral("bytes reached the disk")))
                << write.failureReason().toStdString();
        EXPECT_EQ(TestSupport::fileContents(path), original);
        // .filler is the file the small disk is filled with.
        EXPECT_EQ(leftovers(disk.filePath({}), {"small.csv", ".filler"}), QStringList());
    }
}

TEST(SafeFileWrite, AWriteCutShortIsRefusedAndTheFileKept)
{
    // No mount needed: writes past the limit fail as on a full disk.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.csv"));
    const QByteArray original = linesOf(2000, 'o');
    ASSERT_TRUE(writeFile(path, original));
    const QByteArray longer = linesOf(10000, 'n');
    for (bool careless : {false, true}) {
        SCOPED_TRACE(careless ? "careless writer" : "writer that checks");
        SafeFileWrite write(path);
        SafeFileWrite::Outcome outcome;
        {
            // The limit lasts only for the write, so reading the file back and the final write run
            // without it.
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
    // The same longer contents are written once no limit applies.
    EXPECT_EQ(write.write(writing(longer), nullptr), SafeFileWrite::Outcome::Written);
    EXPECT_EQ(TestSupport::fileContents(path), longer);
}

namespace {

// A group the file may be given that a plain new file would not get: as the
// superuser any group; otherwise one of the user's other groups.
std::optional<gid_t> otherGroupOfTheUser()
{
    // The superuser may give a file any group, so any group other than its own will do.
    if (::geteuid() == 0)
        return ::getegid() + 4242;
    // The first call only asks how many groups there are. A failure answers a negative count,
    // which is clamped to zero, and the second call's answer trims the list to what it filled.
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    for (const gid_t group : groups) {
        if (group != ::getegid())
            return group;
    }
    return std::nullopt;
}

} // namespace

TEST(SafeFileWrite, TheFileKeepsItsModeGroupAndUserAttributes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.csv"));
    ASSERT_TRUE(writeFile(path, "old\n"));
    const QByteArray encodedPath = QFile::encodeName(path);
    // No umask makes this mode for a new file, so a save that only replaces
    // the file cannot pass.
    constexpr mode_t Mode = 0604;
    ASSERT_EQ(::chmod(encodedPath.constData(), Mode), 0);
    const std::optional<gid_t> group = otherGroupOfTheUser();
    if (group)
        ASSERT_EQ(::chown(encodedPath.constData(), uid_t(-1), *group), 0);
    // Setting the attribute can fail on file systems without user attributes. Then it is left
    // unchecked.
    const bool hasAttribute = ::setxattr(encodedPath.constData(), "user.tabwright.test", "kept", 4, 0) == 0;

    SafeFileWrite write(path);
    ASSERT_EQ(write.write(writing("new\n"), nullptr), SafeFileWrite::Outcome::Written);
    EXPECT_FALSE(write.wroteInPlace()) << "the user may give a new file this group: it is replaced";
    EXPECT_EQ(TestSupport::fileContents(path), "new\n");
    const struct stat status = statusOf(path);
    // 07777 keeps the permission and the setuid, setgid and sticky bits, and drops the file-type
    // bits.
    EXPECT_EQ(status.st_mode & 07777, Mode);
    if (group)
        EXPECT_EQ(status.st_gid, *group);
    if (hasAttribute) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(encodedPath.constData(), "user.tabwright.test", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    // The skip comes after the checks that could run, and it reports which parts went unchecked.
    if (!group || !hasAttribute)
        GTEST_SKIP() << (group ? "" : "the group is not checked: that needs a user with a secondary group, or root; ")
                     << (hasAttribute ? "" : "the attributes are not checked: this file system keeps no user attributes");
}

TEST(SafeFileWrite, AHardLinkedFileIsWrittenInPlaceAndPutBackWhenTheWriteFails)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("linked.csv"));
    const QString link = folder.filePath(QStringLiteral("other-name.csv"));
    const QByteArray original = linesOf(2000, 'o');
    ASSERT_TRUE(writeFile(path, original));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    // Writing in place must keep this inode, and that is what keeps both names showing the same
    // contents.
    const ino_t inode = statusOf(path).st_ino;

    const struct {
        const char *name;
        SafeFileWrite::Contents contents;
        rlim_t sizeLimit; // 0: none
        SafeFileWrite::Outcome outcome;
    } cases[] = {
        {"writer fails halfway",
         [](QIODevice &device, Error *error) {
             device.write(linesOf(5000, 'h'));
             reportError(error, Error("test", 1, "stopped"));
             return false;
         },
         0, SafeFileWrite::Outcome::ContentsFailed},
        {"disk fills up", writing(linesOf(10000, 'f')), 4096, SafeFileWrite::Outcome::ContentsFailed},
        {"careless writer on a full disk", writingCarelessly(linesOf(10000, 'c')), 4096,
         SafeFileWrite::Outcome::WriteFailed},
        {"shorter contents", writing("short\n"), 0, SafeFileWrite::Outcome::Written},
    };
    // All cases write the same file in turn. Only the last one succeeds, so only it changes what
    // both names should hold.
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
        // Still two names for one inode.
        EXPECT_EQ(statusOf(path).st_nlink, 2u);
        EXPECT_EQ(leftovers(folder.path(), {"linked.csv", "other-name.csv"}), QStringList());
    }
}

// A failed write in place leaves the file as the document knows it (its
// size and times too), and one that failed before its first byte does not
// rewrite it at all.
TEST(SafeFileWrite, AFailedWriteInPlaceLeavesTheFileAsTheDocumentKnowsIt)
{
    const struct {
        const char *name;
        SafeFileWrite::Contents contents;
        bool rewritten; // the file was written to, and put back
    } cases[] = {
        {"writer fails at once", [](QIODevice &, Error *) { return false; }, false},
        {"writer fails with a few bytes handed over",
         [](QIODevice &device, Error *) {
             device.write("a,b\n");
             return false;
         },
         false},
        {"writer fails halfway",
         [](QIODevice &device, Error *) {
             device.write(linesOf(5000, 'h'));
             return false;
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("linked.csv"));
        const QByteArray before = linesOf(2000, 'o');
        ASSERT_TRUE(writeFile(path, before));
        ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                         QFile::encodeName(folder.filePath(QStringLiteral("other-name.csv"))).constData()),
                  0);
        // A day ago: a time the write cannot give the file by chance.
        const struct timespec dayAgo[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), dayAgo, 0), 0);
        // The identity is taken after the times are set back, so the comparison at the end also
        // covers the times.
        const FileIdentity known = FileIdentity::ofFile(path);

        bool rewritten = false;
        // The recorder sees each file step. rewritten becomes true on any Write to the file's own
        // inode.
        PosixFile::setRecorder([&](const PosixFile::RecordedStep &step) {
            rewritten = rewritten || (step.inode == known.inode && step.step == PosixFile::Step::Write);
        });
        SafeFileWrite write(path);
        Error error;
        const SafeFileWrite::Outcome outcome = write.write(c.contents, &error);
        // Cleared at once, as the recorder refers to locals of this case.
        PosixFile::setRecorder({});
        EXPECT_EQ(outcome, SafeFileWrite::Outcome::ContentsFailed);
        EXPECT_TRUE(write.wroteInPlace());
        EXPECT_TRUE(write.fileUnchanged());
        EXPECT_EQ(rewritten, c.rewritten);
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_TRUE(FileIdentity::ofFile(path) == known);
        EXPECT_TRUE(InterruptedWrites::pendingFor(path).isEmpty());
        EXPECT_EQ(leftovers(folder.path(), {"linked.csv", "other-name.csv"}), QStringList());
    }
}

TEST(SafeFileWrite, AWriterKilledAtAnyPointLeavesTheFileWholeOrItsCopyNamed)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(1 << 20, 'o');
    const qint64 newLength = (1 << 20) - 3000; // shorter: a cut write shows its old tail
    const QByteArray after = linesOf(newLength, 'n');
    // `file`: what the file holds after the kill ("mixed": part new, part
    // old). `offered`: its copy is offered; a copy whose file holds the old
    // or the whole new contents goes without a question, as nothing is
    // left to choose.
    const struct {
        const char *stop;
        bool inPlace;
        const char *file;
        bool offered;
    } cases[] = {
        {"temporary-made", false, "old", false},   {"halfway", false, "old", false},
        {"contents-written", false, "old", false}, {"synced", false, "old", false},
        {"none", false, "new", false},             {"copy-made", true, "old", false},
        {"note-made", true, "old", false},         {"copy-named", true, "old", false},
        {"copied-aside", true, "old", false},
        {"halfway", true, "mixed", true},          {"contents-written", true, "mixed", true},
        {"synced", true, "new", false},            {"none", true, "new", false},
    };
    // Replacing leaves the old file until the final rename, so every earlier stop finds it whole.
    // In place, a stop inside the writing leaves mixed contents, and that is the only case where
    // the copy is offered.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.inPlace ? "in place, " : "replacing, ") + c.stop);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("table.csv"));
        const QString link = folder.filePath(QStringLiteral("other-name.csv"));
        ASSERT_TRUE(writeFile(path, before));
        if (c.inPlace)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        const ino_t inode = statusOf(path).st_ino;

        // A writer in another process is killed at the named stop. Its file is left as the kill
        // found it.
        ASSERT_TRUE(runWriterKilledAt(path, newLength, 'n', QString::fromLatin1(c.stop)));

        const QByteArray contents = TestSupport::fileContents(path);
        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(path);
        if (QByteArray(c.file) == "mixed")
            EXPECT_TRUE(contents != before && contents != after);
        else
            EXPECT_EQ(contents, QByteArray(c.file) == "old" ? before : after);
        // ASSERT, so that pending.first() is read only when there is exactly one entry.
        ASSERT_EQ(pending.size(), c.offered ? 1 : 0);
        if (c.inPlace)
            EXPECT_EQ(statusOf(path).st_ino, inode);
        if (pending.isEmpty()) {
            // Nothing half made is left behind, nor a note.
            EXPECT_EQ(leftovers(folder.path(), {"table.csv", "other-name.csv"}), QStringList());
            EXPECT_EQ(notesOfWritesTo(path), QStringList());
            continue;
        }
        const InterruptedWrite *interrupted = &pending.first();
        EXPECT_EQ(interrupted->finding, InterruptedWrite::Finding::Interrupted);
        // The copy is named beside the file, holds all the old contents, and
        // putting it back makes the file (under both its names) whole again.
        EXPECT_EQ(QFileInfo(QFile::decodeName(interrupted->copy)).absolutePath(), folder.path());
        EXPECT_EQ(TestSupport::fileContents(QFile::decodeName(interrupted->copy)), before);
        QString reason;
        ASSERT_TRUE(InterruptedWrites::putBack(*interrupted, &reason)) << reason.toStdString();
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_EQ(TestSupport::fileContents(link), before);
        // Putting back writes into the same inode, so the other name is restored too.
        EXPECT_EQ(statusOf(path).st_ino, inode);
        EXPECT_EQ(notesOfWritesTo(path), QStringList());
        EXPECT_EQ(leftovers(folder.path(), {"table.csv", "other-name.csv"}), QStringList());
    }
}

TEST(SafeFileWrite, AWriterThatThrowsLeavesTheFileAsItWas)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "replacing");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("table.csv"));
        const QByteArray before = linesOf(20000, 'o');
        ASSERT_TRUE(writeFile(path, before));
        if (inPlace)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(folder.filePath(QStringLiteral("other-name.csv"))).constData()),
                      0);
        SafeFileWrite write(path);
        // As formatting a large table may run out of memory halfway.
        const auto throwingHalfway = [](QIODevice &device, Error *) -> bool {
            device.write(linesOf(5000, 't'));
            throw std::bad_alloc();
        };
        // The exception comes out of write(). The object can still be asked what it did.
        EXPECT_THROW(write.write(throwingHalfway, nullptr), std::bad_alloc);
        EXPECT_EQ(write.wroteInPlace(), inPlace);
        EXPECT_TRUE(write.fileUnchanged());
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_TRUE(InterruptedWrites::pendingFor(path).isEmpty());
        EXPECT_EQ(leftovers(folder.path(), {"table.csv", "other-name.csv"}), QStringList());
    }
}

TEST(SafeFileWrite, ANameAsLongAsTheSystemAllowsIsWritten)
{
    const QString names[] = {
        QString(251, u'n') + QStringLiteral(".csv"), // 255 bytes
        QString(85, QChar(0x20AC)),                  // 255 bytes, three to a character
    };
    for (const QString &name : names) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(inPlace ? "in place" : "replacing");
            QTemporaryDir folder;
            const QString path = folder.filePath(name);
            // Checks that the name really encodes to 255 bytes in this locale.
            ASSERT_EQ(QFile::encodeName(name).size(), 255);
            ASSERT_TRUE(writeFile(path, "old\n"));
            if (inPlace)
                ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                                 QFile::encodeName(folder.filePath(QStringLiteral("short.csv"))).constData()),
                          0);
            SafeFileWrite write(path);
            EXPECT_EQ(write.write(writing("new\n"), nullptr), SafeFileWrite::Outcome::Written)
                << write.failureReason().toStdString();
            EXPECT_EQ(write.wroteInPlace(), inPlace);
            EXPECT_EQ(TestSupport::fileContents(path), "new\n");
            EXPECT_EQ(leftovers(folder.path(), {name, "short.csv"}), QStringList());
        }
    }
}

TEST(SafeFileWrite, ACopyAsideThatCannotBeMadeSaysWhy)
{
    const struct {
        const char *name;
        bool onASmallDisk;
        const char *cause;
    } cases[] = {
        {"file size limit", false, "File too large"},
        {"full disk", true, "No space left on device"},
    };
    // A skipped disk case is remembered so the whole test can be marked skipped after the other
    // case has run.
    bool skippedDisk = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        SmallDisk disk;
        if (c.onASmallDisk && !disk.isMounted()) {
            skippedDisk = true;
            continue;
        }
        const auto filePath = [&](const char *name) {
            return c.onASmallDisk ? disk.filePath(QString::fromLatin1(name)) : folder.filePath(QString::fromLatin1(name));
        };
        const QString path = filePath("linked.csv");
        const QByteArray before = linesOf(16 * 1024, 'o');
        // The copy aside must hold the whole old contents. With 4096 bytes of room or limit it
        // cannot be made, so the write must stop before it changes the file.
        ASSERT_TRUE(writeFile(path, before));
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(filePath("other.csv")).constData()), 0);
        SafeFileWrite write(path);
        SafeFileWrite::Outcome outcome;
        if (c.onASmallDisk) {
            ASSERT_TRUE(disk.fill(4096));
            outcome = write.write(writing("new\n"), nullptr);
        } else {
            FileSizeLimit limit(4096);
            outcome = write.write(writing("new\n"), nullptr);
        }
        EXPECT_EQ(outcome, SafeFileWrite::Outcome::OpenFailed);
        EXPECT_TRUE(write.failureReason().contains(QLatin1String(c.cause))) << write.failureReason().toStdString();
        // The reason must be the system's own error text.
        EXPECT_FALSE(write.failureReason().contains(QLatin1String("Unknown error")));
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_TRUE(InterruptedWrites::pendingFor(path).isEmpty());
        EXPECT_EQ(leftovers(QFileInfo(path).absolutePath(), {"linked.csv", "other.csv", ".filler"}), QStringList());
    }
    if (skippedDisk)
        GTEST_SKIP() << "the full disk is not checked: " << SmallDisk::whatItNeeds();
}

// Without its note, a copy made aside would be offered by nothing after a
// kill: a write in place whose note cannot be made, or added to, stops
// before it writes what the note does not announce, and the file and its
// links stay as they were.
TEST(SafeFileWrite, AWriteInPlaceStopsWhereItsNoteCannotBeWritten)
{
    // Runs its undo when destroyed. It is held through a shared_ptr<void> so that the spoiling
    // lasts to the end of the case.
    struct Undone
    {
        explicit Undone(std::function<void()> undo) : undo(std::move(undo)) {}
        ~Undone() { undo(); }
        std::function<void()> undo;
    };
    // The folder must exist so that it can be moved aside.
    const QString notes = InterruptedWrites::folder();
    ASSERT_TRUE(QDir().mkpath(notes));
    const struct {
        const char *name;
        // Makes the notes' folder unusable; what it answers puts it right.
        std::function<std::shared_ptr<void>()> spoil;
        SafeFileWrite::Outcome outcome;
        const char *cause;
    } cases[] = {
        {"the notes' folder is a file",
         [&]() -> std::shared_ptr<void> {
             // The real folder is moved aside and a plain file takes its name. The undo removes
             // the file and moves the folder back.
             EXPECT_TRUE(QDir().rename(notes, notes + ".aside"));
             EXPECT_TRUE(writeFile(notes, "not a folder\n"));
             return std::make_shared<Undone>([notes] {
                 QFile::remove(notes);
                 QDir().rename(notes + ".aside", notes);
             });
         },
         SafeFileWrite::Outcome::OpenFailed, "Not a directory"},
        {"the notes' disk is full",
         [&]() -> std::shared_ptr<void> {
             // A 64 KiB disk mounted at the notes' folder, with no room left. A null answer means
             // it cannot be had, and the case is skipped.
             auto disk = std::make_shared<SmallDisk>(64 * 1024, notes);
             if (!disk->isMounted() || !disk->fill(0))
                 return nullptr;
             return disk;
         },
         SafeFileWrite::Outcome::OpenFailed, "No space left on device"},
        {"the notes' disk fills up during the write",
         [&]() -> std::shared_ptr<void> {
             auto disk = std::make_shared<SmallDisk>(64 * 1024, notes);
             // 4096 bytes of room: the note can be started but not added to as the 2 MiB write
             // goes on.
             if (!disk->isMounted() || !disk->fill(4096))
                 return nullptr;
             return disk;
         },
         SafeFileWrite::Outcome::ContentsFailed, "No space left on device"},
    };
    bool skippedDisk = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("linked.csv"));
        const QString link = folder.filePath(QStringLiteral("other-name.csv"));
        // 1 MiB of old contents and 2 MiB of new, handed over in 64 KiB pieces.
        const QByteArray before = linesOf(1 << 20, 'o');
        ASSERT_TRUE(writeFile(path, before));
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        const ino_t inode = statusOf(path).st_ino;
        const std::shared_ptr<void> spoiled = c.spoil();
        if (!spoiled) {
            skippedDisk = true;
            continue;
        }

        SafeFileWrite write(path);
        Error error;
        const QByteArray after = linesOf(2 << 20, 'n');
        const SafeFileWrite::Outcome outcome = write.write(
            [&](QIODevice &device, Error *writerError) {
                // In pieces, as the table's writer hands them over.
                for (qint64 at = 0; at < after.size(); at += 64 << 10) {
                    // A failed piece passes on the device's own error text, which must name the
                    // cause and the notes' folder.
                    if (device.write(after.mid(at, 64 << 10)) < 0) {
                        reportError(writerError, Error("test", 1, device.errorString()));
                        return false;
                    }
                }
                return true;
            },
            &error);
        EXPECT_EQ(outcome, c.outcome);
        // When the contents failed, the reason is in the writer's error. Otherwise it is in
        // failureReason.
        const QString reason =
            outcome == SafeFileWrite::Outcome::ContentsFailed ? error.localizedDescription() : write.failureReason();
        EXPECT_TRUE(reason.contains(QLatin1String(c.cause))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(notes))) << reason.toStdString();
        EXPECT_TRUE(write.fileUnchanged());
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_EQ(TestSupport::fileContents(link), before);
        EXPECT_EQ(statusOf(path).st_ino, inode);
        EXPECT_EQ(leftovers(folder.path(), {"linked.csv", "other-name.csv"}), QStringList());
        EXPECT_EQ(notesOfWritesTo(path), QStringList());
    }
    if (skippedDisk)
        GTEST_SKIP() << "the full disk is not checked: " << SmallDisk::whatItNeeds();
}

TEST(SafeFileWrite, AWriteThatExpectsALocationNeverFollowsALinkPutInItsPlace)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.csv"));
    ASSERT_TRUE(writeFile(path, "old\n"));
    // Taken while the name is still a plain file. The name is then replaced by a symlink to a file
    // in a subfolder that does not yet exist.
    const QByteArray opened = FileLocation::whereNameLeads(path);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
    const QString target = folder.filePath(QStringLiteral("elsewhere/target.csv"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));

    SafeFileWrite expecting(path);
    expecting.setExpectedLocation(opened);
    // The name now leads elsewhere. The write is refused and reports the new target, the target is
    // not created, and the link is kept.
    EXPECT_EQ(expecting.write(writing("new\n"), nullptr), SafeFileWrite::Outcome::LocationChanged);
    EXPECT_EQ(expecting.failureReason(), QDir::toNativeSeparators(target));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QFileInfo(path).isSymLink());

    // Where the name leads now, agreed to, is written through the link.
    expecting.setExpectedLocation(FileLocation::whereNameLeads(path));
    EXPECT_EQ(expecting.write(writing("new\n"), nullptr), SafeFileWrite::Outcome::Written);
    EXPECT_EQ(TestSupport::fileContents(target), "new\n");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

namespace {

// The steps that changed files during a write, as the file calls told them,
// each named by what it changed ("Sync copy"). What a step changed is told
// by the name it gave or took, else by the inode named before. Repeats of a
// step on one file count once, and the records a note takes as the write
// goes on are left out: what is checked is the order in which things reach
// the disk.
class StepLog
{
public:
    // The file's inode and the two folders are kept as encoded bytes, for comparison with the
    // recorded paths. Steps are recorded only while this object lives.
    explicit StepLog(const QString &file)
        : m_fileInode(statusOf(file).st_ino), m_folder(QFile::encodeName(QFileInfo(file).absolutePath())),
          m_notes(QFile::encodeName(InterruptedWrites::folder()))
    {
        PosixFile::setRecorder([this](const PosixFile::RecordedStep &step) { m_steps.push_back(step); });
    }
    ~StepLog() { PosixFile::setRecorder({}); }

    // Two passes. The first gives a role to each inode from the name a step used; Rename and
    // SyncFolder steps do not count here. The second names each step. It skips creations without a
    // name and the note's writes after it is named, and it drops a step that equals the one just
    // before it.
    QStringList steps()
    {
        // What a file is, by the names given to it or taken from it.
        for (const PosixFile::RecordedStep &step : m_steps) {
            if (const QString role = roleByName(step.path);
                !role.isEmpty() && step.step != PosixFile::Step::Rename && step.step != PosixFile::Step::SyncFolder)
                m_roles[step.inode] = role;
        }
        QStringList steps;
        bool noteNamed = false;
        for (const PosixFile::RecordedStep &step : m_steps) {
            // An unnamed creation is not listed; the file shows up when it is named.
            if (step.step == PosixFile::Step::Create && step.path.isEmpty())
                continue;
            const QString role = roleOf(step);
            if (role == QLatin1String("note") && step.step == PosixFile::Step::Name)
                noteNamed = true;
            else if (role == QLatin1String("note") && step.step == PosixFile::Step::Write && noteNamed)
                continue;
            const QString named = nameOf(step.step) + QLatin1Char(' ') + role;
            if (steps.isEmpty() || steps.last() != named)
                steps.append(named);
        }
        return steps;
    }

private:
    static QString nameOf(PosixFile::Step step)
    {
        switch (step) {
        // Creating with a name and naming an unnamed file both appear as "Name".
        case PosixFile::Step::Create: // with a name: making it is naming it
        case PosixFile::Step::Name:
            return QStringLiteral("Name");
        case PosixFile::Step::Write:
            return QStringLiteral("Write");
        case PosixFile::Step::Truncate:
            return QStringLiteral("Truncate");
        case PosixFile::Step::Sync:
            return QStringLiteral("Sync");
        case PosixFile::Step::Rename:
            return QStringLiteral("Rename");
        case PosixFile::Step::Remove:
            return QStringLiteral("Remove");
        case PosixFile::Step::SyncFolder:
            return QStringLiteral("SyncFolder");
        }
        return {};
    }

    QString roleByName(const QByteArray &path) const
    {
        // The notes' folder is tested first, then the marker in the name: for example, a name
        // holding ".kept-" is the copy.
        if (path.startsWith(m_notes + '/'))
            return QStringLiteral("note");
        if (path.contains(".kept-"))
            return QStringLiteral("copy");
        if (path.contains(".saving-"))
            return QStringLiteral("temporary");
        if (path.contains("(previous contents)"))
            return QStringLiteral("beside");
        return {};
    }

    QString roleOf(const PosixFile::RecordedStep &step) const
    {
        // A folder sync is told apart by its path, not by an inode.
        if (step.step == PosixFile::Step::SyncFolder)
            return step.path == m_folder  ? QStringLiteral("folder")
                   : step.path == m_notes ? QStringLiteral("notes")
                                          : QStringLiteral("other folder");
        if (m_roles.contains(step.inode))
            return m_roles.value(step.inode);
        // An inode no name gave a role to is the file itself when it matches the inode recorded at
        // the start, else "other".
        return step.inode == m_fileInode ? QStringLiteral("file") : QStringLiteral("other");
    }

    quint64 m_fileInode;
    QByteArray m_folder;
    QByteArray m_notes;
    QHash<quint64, QString> m_roles;
    std::vector<PosixFile::RecordedStep> m_steps;
};

bool canMakeUnnamedFiles(const QString &folder)
{
    int error = 0;
    // The expected step lists assume that files can be made without a name. Where the folder's
    // file system cannot, the test is skipped.
    const PosixFile::Descriptor unnamed(PosixFile::createUnnamed(QFile::encodeName(folder), 0600, &error));
    return unnamed.isOpen();
}

} // namespace

TEST(SafeFileWrite, EachStepReachesTheDiskBeforeTheNextReliesOnIt)
{
    // Copy written and synced, the note synced and named, the copy named
    // and its folder synced, the new contents written and synced, only
    // then the copy and the note removed. A kill leaves the page cache
    // whole, so only this order shows a missing sync.
    const QStringList inPlace = {"Write copy",       "Sync copy",  "Write note",  "Sync note",
                                 "Name note",        "SyncFolder notes", "Name copy", "SyncFolder folder",
                                 "Write file",       "Truncate file", "Sync file", "Remove copy",
                                 "SyncFolder folder", "Remove note"};
    // Putting back is noted first, on the disk.
    const QStringList puttingBack = {"Write note",  "Sync note",         "Write file", "Truncate file",
                                     "Sync file",   "Remove copy",       "SyncFolder folder", "Remove note"};
    const struct {
        const char *name;
        bool linked;
        // Runs what is recorded, on the file at `path`.
        std::function<void(const QString &path)> run;
        QStringList steps;
        bool startsAProcess;
    } cases[] = {
        {"written in place", true,
         [](const QString &path) {
             SafeFileWrite write(path);
             EXPECT_EQ(write.write(writing(linesOf(30000, 'n')), nullptr), SafeFileWrite::Outcome::Written);
         },
         inPlace, false},
        {"written in place, the writer failing halfway", true,
         [](const QString &path) {
             SafeFileWrite write(path);
             EXPECT_EQ(write.write(
                           [](QIODevice &device, Error *) {
                               device.write(linesOf(5000, 'h'));
                               return false;
                           },
                           nullptr),
                       SafeFileWrite::Outcome::ContentsFailed);
         },
         inPlace, false},
        {"replacing", false,
         [](const QString &path) {
             SafeFileWrite write(path);
             EXPECT_EQ(write.write(writing(linesOf(30000, 'n')), nullptr), SafeFileWrite::Outcome::Written);
         },
         {"Write temporary", "Sync temporary", "Name temporary", "Rename temporary", "SyncFolder folder"}, false},
        {"put back after a kill", true,
         [](const QString &path) {
             QString reason;
             EXPECT_TRUE(InterruptedWrites::putBack(InterruptedWrites::pendingFor(path).value(0), &reason))
                 << reason.toStdString();
         },
         puttingBack, true},
        {"put back beside a file written since a kill", true,
         [](const QString &path) {
             // The file is written again after the kill, so the copy is put beside it instead of
             // over it.
             writeFile(path, "newer\n");
             const InterruptedWrite write = InterruptedWrites::pendingFor(path).value(0);
             QString reason;
             EXPECT_TRUE(InterruptedWrites::putBackBeside(write, InterruptedWrites::besidePath(write), &reason))
                 << reason.toStdString();
         },
         // Named only once whole: a kill leaves no part of a file there.
         {"Write beside", "Truncate beside", "Sync beside", "Name beside", "SyncFolder folder", "Remove copy",
          "SyncFolder folder", "Remove note"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
#ifdef TW_THREAD_SANITIZER
        // Under the thread sanitizer, cases that start a process are left out.
        if (c.startsAProcess)
            continue;
#endif
        QTemporaryDir folder;
        // GTEST_SKIP here ends the whole test, not just this case.
        if (!canMakeUnnamedFiles(folder.path()))
            GTEST_SKIP() << "the temporary folder's file system cannot make files without a name";
        const QString path = folder.filePath(QStringLiteral("table.csv"));
        ASSERT_TRUE(writeFile(path, linesOf(20000, 'o')));
        if (c.linked)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(folder.filePath(QStringLiteral("other-name.csv"))).constData()),
                      0);
        // The killed writer runs before StepLog is made, so its steps are not logged and the log's
        // inode is the file as the kill left it.
        if (c.startsAProcess)
            ASSERT_TRUE(runWriterKilledAt(path, 40000, 'n', QStringLiteral("halfway")));
        StepLog log(path);
        c.run(path);
        // The recorder is removed when the log goes out of scope at the end of each case.
        EXPECT_EQ(log.steps(), c.steps);
    }
}

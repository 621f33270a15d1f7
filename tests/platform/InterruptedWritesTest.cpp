#include "tabwright/platform/InterruptedWrites.h"

#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/SafeFileWrite.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "WriteHelper.h"
#include "tabwright/platform/WriteNote.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace {

using Finding = InterruptedWrite::Finding;

QString documentText(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::lstat(bytesOf(path).constData(), &status);
    return status;
}

// A file with a second name (so that saves write it in place) in a folder
// of its own.
struct LinkedFile
{
    explicit LinkedFile(const QByteArray &contents)
    {
        EXPECT_TRUE(writeFile(path, contents));
        const QByteArray otherName = bytesOf(folder.filePath(QStringLiteral("other-name.csv")));
        EXPECT_EQ(::link(bytesOf(path).constData(), otherName.constData()), 0);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.csv"));
};

// What another program may do to the file after the save was cut off.
using Change = std::function<void(const QString &path)>;

const Change leftAlone = [](const QString &) {};

void changeByteAt(const QString &path, qint64 offsetFromStart)
{
    const int descriptor = ::open(bytesOf(path).constData(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    const qint64 offset = offsetFromStart >= 0 ? offsetFromStart : statusOf(path).st_size + offsetFromStart;
    ASSERT_EQ(::pwrite(descriptor, "X", 1, offset), 1);
    ::close(descriptor);
}

} // namespace

TEST(InterruptedWrites, ANoteIsNeverOfferedOrTouchedWhileItsWriterLives)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(1 << 20, 'o');
    LinkedFile table(before);
    StoppedWriter writer;
    ASSERT_TRUE(writer.start(table.path, before.size() * 2, 'n', QStringLiteral("halfway")));
    const QStringList notes = notesOfWritesTo(table.path);
    ASSERT_EQ(notes.size(), 1);
    const QByteArray underWay = TestSupport::fileContents(table.path);

    EXPECT_TRUE(InterruptedWrites::pendingFor(table.path).isEmpty());
    const QList<InterruptedWrite> all = InterruptedWrites::pending();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const InterruptedWrite &write) {
        return write.file == FileLocation::whereNameLeads(table.path);
    }));
    // Nor is it acted on by one who found it earlier (as another running
    // copy of the application, asking its user meanwhile).
    QFile noteFile(QDir(InterruptedWrites::folder()).filePath(notes.first()));
    ASSERT_TRUE(noteFile.open(QIODevice::ReadOnly));
    const WriteNote note = *WriteNote::fromBytes(noteFile.readAll());
    InterruptedWrite found{note.file, note.copy, noteFile.fileName(), Finding::Interrupted, {}};
    QString reason;
    EXPECT_FALSE(InterruptedWrites::putBack(found, &reason));
    EXPECT_EQ(reason, documentText("NoteTakenReason"));
    EXPECT_FALSE(InterruptedWrites::putBackBeside(found, InterruptedWrites::besidePath(found), &reason));
    InterruptedWrites::discard(found);
    InterruptedWrites::dropNote(found);
    EXPECT_EQ(notesOfWritesTo(table.path), notes);
    EXPECT_TRUE(QFile::exists(QFile::decodeName(note.copy)));
    EXPECT_EQ(TestSupport::fileContents(table.path), underWay);
    EXPECT_EQ(QDir(table.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no file beside it";

    // Once its writer is gone it is offered.
    writer.kill();
    const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(table.path);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first().finding, Finding::Interrupted);
    ASSERT_TRUE(InterruptedWrites::putBack(pending.first(), &reason)) << reason.toStdString();
    EXPECT_EQ(TestSupport::fileContents(table.path), before);
}

TEST(InterruptedWrites, AWriteOfThisProcessIsNeverOfferedWhileItGoesOn)
{
    LinkedFile table(linesOf(100000, 'o'));
    int looked = 0;
    SafeFileWrite::setStepHook([&](SafeFileWrite::Step step) {
        if (step != SafeFileWrite::Step::ContentsWritten)
            return;
        ++looked;
        EXPECT_EQ(notesOfWritesTo(table.path).size(), 1);
        EXPECT_TRUE(InterruptedWrites::pendingFor(table.path).isEmpty());
    });
    SafeFileWrite write(table.path);
    const QByteArray after = linesOf(50000, 'n');
    EXPECT_EQ(write.write([&](QIODevice &device, Error *) { return device.write(after) == after.size(); }, nullptr),
              SafeFileWrite::Outcome::Written);
    SafeFileWrite::setStepHook({});
    EXPECT_EQ(looked, 1);
    EXPECT_TRUE(write.wroteInPlace());
    EXPECT_EQ(TestSupport::fileContents(table.path), after);
    EXPECT_EQ(notesOfWritesTo(table.path), QStringList());
}

TEST(InterruptedWrites, TheFileIsComparedWithWhatTheCutOffWriteLeft)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    // Large enough for the write to note its progress several times.
    const QByteArray before = linesOf(10 << 20, 'o');
    const qint64 newLength = (10 << 20) - 3000;
    const QByteArray after = linesOf(newLength, 'n');
    enum Left { Cleared, AsLeft, Changed };
    const struct {
        const char *name;
        const char *stop;
        Change change;
        Left left;
    } cases[] = {
        {"killed before writing", "copied-aside", leftAlone, Cleared},
        {"killed before writing, then written", "copied-aside",
         [](const QString &path) { ASSERT_TRUE(writeFile(path, "a newer table\n")); }, Changed},
        {"killed halfway", "halfway", leftAlone, AsLeft},
        {"killed halfway, then a byte of the new start changed", "halfway",
         [](const QString &path) { changeByteAt(path, 10); }, Changed},
        {"killed halfway, then a byte of the old end changed", "halfway",
         [](const QString &path) { changeByteAt(path, -10); }, Changed},
        {"killed halfway, then a line added", "halfway",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("one more\n");
         },
         Changed},
        {"killed halfway, then replaced", "halfway",
         [](const QString &path) {
             ASSERT_TRUE(writeFile(path + ".new", "a newer table\n"));
             ASSERT_EQ(::rename(bytesOf(path + ".new").constData(), bytesOf(path).constData()), 0);
         },
         Changed},
        {"killed halfway, then removed", "halfway", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); },
         Changed},
        // Written over within the stretch under way, keeping the length:
        // only the time tells.
        {"killed halfway, then written an hour later", "halfway",
         [](const QString &path) {
             const timespec anHourOn[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, bytesOf(path).constData(), anHourOn, 0), 0);
         },
         Changed},
        {"killed before cutting the old end", "contents-written", leftAlone, AsLeft},
        {"killed once the new contents were on the disk", "synced", leftAlone, Cleared},
        {"killed once the new contents were on the disk, then a byte changed", "synced",
         [](const QString &path) { changeByteAt(path, 100); }, Changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedFile table(before);
        ASSERT_TRUE(runWriterKilledAt(table.path, newLength, 'n', QString::fromLatin1(c.stop)));
        c.change(table.path);
        const bool exists = QFile::exists(table.path);
        const QByteArray now = TestSupport::fileContents(table.path);

        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(table.path);
        if (c.left == Cleared) {
            EXPECT_TRUE(pending.isEmpty());
            EXPECT_EQ(notesOfWritesTo(table.path), QStringList());
            EXPECT_EQ(QDir(table.folder.path()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{"other-name.csv", "table.csv"}));
            EXPECT_TRUE(now == before || now == after);
            continue;
        }
        ASSERT_EQ(pending.size(), 1);
        const InterruptedWrite &write = pending.first();
        QString reason;
        if (c.left == AsLeft) {
            EXPECT_EQ(write.finding, Finding::Interrupted);
            ASSERT_TRUE(InterruptedWrites::putBack(write, &reason)) << reason.toStdString();
            EXPECT_EQ(TestSupport::fileContents(table.path), before);
            EXPECT_EQ(TestSupport::fileContents(table.folder.filePath("other-name.csv")), before);
        } else {
            // The newer contents stay; the old ones go beside them.
            EXPECT_EQ(write.finding, Finding::ChangedSince);
            EXPECT_FALSE(InterruptedWrites::putBack(write, &reason));
            EXPECT_EQ(reason, documentText("WrittenSinceReason"));
            const QByteArray beside = InterruptedWrites::besidePath(write);
            EXPECT_EQ(beside, bytesOf(table.folder.filePath("table (previous contents).csv")));
            ASSERT_TRUE(InterruptedWrites::putBackBeside(write, beside, &reason)) << reason.toStdString();
            EXPECT_EQ(QFile::exists(table.path), exists);
            EXPECT_EQ(TestSupport::fileContents(table.path), now);
            EXPECT_EQ(TestSupport::fileContents(QFile::decodeName(beside)), before);
        }
        EXPECT_FALSE(QFile::exists(QFile::decodeName(write.copy)));
        EXPECT_EQ(notesOfWritesTo(table.path), QStringList());
    }
}

TEST(InterruptedWrites, AFileWrittenWhileTheUserWasAskedIsNotWrittenOver)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(1 << 20, 'o');
    LinkedFile table(before);
    ASSERT_TRUE(runWriterKilledAt(table.path, before.size() / 2, 'n', QStringLiteral("halfway")));
    const QList<InterruptedWrite> offered = InterruptedWrites::pendingFor(table.path);
    ASSERT_EQ(offered.size(), 1);
    ASSERT_EQ(offered.first().finding, Finding::Interrupted);

    ASSERT_TRUE(writeFile(table.path, "written meanwhile\n"));
    QString reason;
    EXPECT_FALSE(InterruptedWrites::putBack(offered.first(), &reason));
    EXPECT_EQ(reason, documentText("WrittenSinceReason"));
    EXPECT_EQ(TestSupport::fileContents(table.path), "written meanwhile\n");
    const QList<InterruptedWrite> again = InterruptedWrites::pendingFor(table.path);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first().finding, Finding::ChangedSince);
    EXPECT_EQ(TestSupport::fileContents(QFile::decodeName(again.first().copy)), before);
    InterruptedWrites::discard(again.first());
    EXPECT_FALSE(QFile::exists(QFile::decodeName(again.first().copy)));
    EXPECT_EQ(TestSupport::fileContents(table.path), "written meanwhile\n");
}

namespace {

// A note put in the application's folder by someone else, naming `copy` as
// the copy of `file` with the identity it has now.
QString plantNote(const QString &file, const QString &copy, qint64 sizeOffBy = 0)
{
    const struct stat copyStatus = statusOf(copy);
    const struct stat fileStatus = statusOf(file);
    WriteNote note;
    note.file = FileLocation::whereNameLeads(file);
    note.copy = bytesOf(copy);
    note.fileDevice = quint64(fileStatus.st_dev);
    note.fileInode = quint64(fileStatus.st_ino);
    note.copyDevice = quint64(copyStatus.st_dev);
    note.copyInode = quint64(copyStatus.st_ino);
    note.copySize = copyStatus.st_size + sizeOffBy;
    note.notesProgress = true;
    EXPECT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    QTemporaryFile planted(InterruptedWrites::folder() + QStringLiteral("/note-XXXXXX"));
    planted.setAutoRemove(false);
    EXPECT_TRUE(planted.open());
    planted.write(note.headerBytes());
    return planted.fileName();
}

} // namespace

TEST(InterruptedWrites, OnlyCopiesTheApplicationMadeAreActedOn)
{
    const QByteArray fileContents = "the user's table\n";
    const QByteArray theirs = "a file the user cares about\n";
    const bool root = ::geteuid() == 0;
    // `make` makes the file the note names as the copy; `reason` is why it
    // is not one the application made.
    const struct {
        const char *name;
        std::function<QString(const QString &folder, const QString &important)> make;
        const char *reason;
        qint64 sizeOffBy;
    } cases[] = {
        {"an unrelated file of the user", [](const QString &, const QString &important) { return important; },
         "NoteCopyNotMadeHereReason", 0},
        {"a copy's name in another folder",
         [&](const QString &folder, const QString &) {
             QDir(folder).mkdir(QStringLiteral("elsewhere"));
             const QString copy = folder + QStringLiteral("/elsewhere/.table.csv.kept-abc123");
             writeFile(copy, theirs);
             return copy;
         },
         "NoteCopyNotMadeHereReason", 0},
        {"a copy's name with a second name",
         [](const QString &folder, const QString &important) {
             const QString copy = folder + QStringLiteral("/.table.csv.kept-abc123");
             ::link(bytesOf(important).constData(), bytesOf(copy).constData());
             return copy;
         },
         "NoteCopyLinkedReason", 0},
        {"a copy's name linking to the user's file",
         [](const QString &folder, const QString &important) {
             const QString copy = folder + QStringLiteral("/.table.csv.kept-abc123");
             QFile::link(important, copy);
             return copy;
         },
         "NoteCopyNotAFileReason", 0},
        {"a pipe with a copy's name",
         [](const QString &folder, const QString &) {
             const QString copy = folder + QStringLiteral("/.table.csv.kept-abc123");
             ::mkfifo(bytesOf(copy).constData(), 0600);
             return copy;
         },
         "NoteCopyNotAFileReason", 0},
        {"a copy's name, another size than noted",
         [&](const QString &folder, const QString &) {
             const QString copy = folder + QStringLiteral("/.table.csv.kept-abc123");
             writeFile(copy, theirs);
             return copy;
         },
         "NoteCopyNotAsNotedReason", 5},
        {"a copy's name, another owner",
         [&](const QString &folder, const QString &) {
             const QString copy = folder + QStringLiteral("/.table.csv.kept-abc123");
             writeFile(copy, theirs);
             if (::geteuid() == 0)
                 ::chown(bytesOf(copy).constData(), 65534, 65534);
             return copy;
         },
         "NoteCopyOtherOwnerReason", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QByteArray(c.reason) == "NoteCopyOtherOwnerReason" && !root)
            continue; // giving a file away needs root
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("table.csv"));
        const QString important = folder.filePath(QStringLiteral("important.txt"));
        ASSERT_TRUE(writeFile(file, fileContents));
        ASSERT_TRUE(writeFile(important, theirs));
        const QString copy = c.make(folder.path(), important);
        const QString note = plantNote(file, copy, c.sizeOffBy);

        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(file);
        ASSERT_EQ(pending.size(), 1);
        const InterruptedWrite &write = pending.first();
        EXPECT_EQ(write.finding, Finding::NotValid);
        EXPECT_EQ(write.problem, documentText(c.reason));
        // Whatever is asked of it, nothing of the user's changes.
        QString reason;
        EXPECT_FALSE(InterruptedWrites::putBack(write, &reason));
        EXPECT_FALSE(InterruptedWrites::putBackBeside(write, InterruptedWrites::besidePath(write), &reason));
        InterruptedWrites::discard(write);
        EXPECT_EQ(TestSupport::fileContents(file), fileContents);
        EXPECT_EQ(TestSupport::fileContents(important), theirs);
        EXPECT_TRUE(QFileInfo::exists(copy) || QFileInfo(copy).isSymLink());
        EXPECT_FALSE(QFile::exists(note)) << "the note goes, alone";
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("table (previous contents).csv"))));

        // Asked to drop the note (as the user is told it is not valid).
        const QString again = plantNote(file, copy, c.sizeOffBy);
        InterruptedWrites::dropNote(InterruptedWrites::pendingFor(file).value(0));
        EXPECT_FALSE(QFile::exists(again));
        EXPECT_EQ(TestSupport::fileContents(important), theirs);
        EXPECT_TRUE(QFileInfo::exists(copy) || QFileInfo(copy).isSymLink());
    }
}

// A copy whose folder cannot be found (a drive not mounted, a folder
// renamed) is neither offered nor forgotten: its note waits until it is back.
TEST(InterruptedWrites, ANoteWhoseCopyIsOutOfReachWaits)
{
    QTemporaryDir place;
    const QString folder = place.filePath(QStringLiteral("drive"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/table.csv");
    const QString copy = folder + QStringLiteral("/.table.csv.kept-abc123");
    ASSERT_TRUE(writeFile(file, "half written\n"));
    ASSERT_TRUE(writeFile(copy, "the old table\n"));
    const QString note = plantNote(file, copy);
    const auto offered = [&] {
        const QList<InterruptedWrite> pending = InterruptedWrites::pending();
        return std::any_of(pending.begin(), pending.end(),
                           [&](const InterruptedWrite &write) { return write.note == note; });
    };

    ASSERT_TRUE(QDir(place.path()).rename(QStringLiteral("drive"), QStringLiteral("unmounted")));
    EXPECT_FALSE(offered());
    EXPECT_TRUE(QFile::exists(note));

    ASSERT_TRUE(QDir(place.path()).rename(QStringLiteral("unmounted"), QStringLiteral("drive")));
    EXPECT_TRUE(offered());
    EXPECT_EQ(TestSupport::fileContents(copy), QByteArray("the old table\n"));
    QFile::remove(note);
}

TEST(InterruptedWrites, ANoteThatCannotBeReadIsSaidToBeNotValid)
{
    ASSERT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    const QString note = InterruptedWrites::folder() + QStringLiteral("/note-garbled");
    ASSERT_TRUE(writeFile(note, "\xa5 not a note"));
    const QList<InterruptedWrite> pending = InterruptedWrites::pending();
    const auto found = std::find_if(pending.begin(), pending.end(),
                                    [&](const InterruptedWrite &write) { return write.note == note; });
    ASSERT_NE(found, pending.end());
    EXPECT_EQ(found->finding, Finding::NotValid);
    EXPECT_TRUE(found->file.isEmpty());
    InterruptedWrites::dropNote(*found);
    EXPECT_FALSE(QFile::exists(note));
}

TEST(InterruptedWrites, ANoteOfAnOlderVersionIsNeverPutBackOverTheFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("table.csv"));
    ASSERT_TRUE(writeFile(file, "part new, part old, or newer\n"));
    // As an older version left it: its own copy, a note of file and copy only.
    const QString copy = folder.filePath(QStringLiteral(".table.csv.kept-Ab12Cd"));
    ASSERT_TRUE(writeFile(copy, "the old table\n"));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    const struct stat status = statusOf(copy);
    QCborMap old;
    old.insert(QStringLiteral("file"), FileLocation::whereNameLeads(file));
    old.insert(QStringLiteral("copy"), bytesOf(copy));
    KeyedArchive::encodeUInt64ForKey(old, QStringLiteral("copyDevice"), quint64(status.st_dev));
    KeyedArchive::encodeUInt64ForKey(old, QStringLiteral("copyInode"), quint64(status.st_ino));
    KeyedArchive::encodeInt64ForKey(old, QStringLiteral("copySize"), status.st_size);
    ASSERT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    ASSERT_TRUE(writeFile(InterruptedWrites::folder() + QStringLiteral("/note-older"),
                          KeyedArchive::archivedDataWithRootObject(old)));

    const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(file);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first().finding, Finding::Unconfirmed);
    QString reason;
    EXPECT_FALSE(InterruptedWrites::putBack(pending.first(), &reason));
    EXPECT_EQ(TestSupport::fileContents(file), "part new, part old, or newer\n");
    const QByteArray beside = InterruptedWrites::besidePath(pending.first());
    ASSERT_TRUE(InterruptedWrites::putBackBeside(pending.first(), beside, &reason)) << reason.toStdString();
    EXPECT_EQ(TestSupport::fileContents(QFile::decodeName(beside)), "the old table\n");
    EXPECT_EQ(TestSupport::fileContents(file), "part new, part old, or newer\n");
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(InterruptedWrites::pendingFor(file).isEmpty());
}

TEST(WriteNote, ARecordCutShortEndsTheRecords)
{
    WriteNote note;
    note.file = "/a/table.csv";
    note.copy = "/a/.table.csv.kept-abcdef";
    note.notesProgress = true;
    const WriteProgress first{4096, 77, 8192, false};
    const QByteArray second = WriteNote::recordBytes({8192, 99, 12288, false});
    const QByteArray bytes = note.headerBytes() + WriteNote::recordBytes(first);
    for (qsizetype cut = 0; cut < second.size(); ++cut) {
        const std::optional<WriteNote> read = WriteNote::fromBytes(bytes + second.left(cut));
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(read->progress.has_value());
        EXPECT_EQ(read->progress->written, first.written);
        EXPECT_EQ(read->progress->digest, first.digest);
        EXPECT_EQ(read->progress->writingEnd, first.writingEnd);
    }
    EXPECT_EQ(WriteNote::fromBytes(bytes + second)->progress->written, 8192);
    EXPECT_FALSE(WriteNote::fromBytes(bytes.left(10)).has_value());
}

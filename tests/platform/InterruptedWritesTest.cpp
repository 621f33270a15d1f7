#include "tabwright/platform/InterruptedWrites.h"

#include "tabwright/platform/BlockDigests.h"
#include "tabwright/platform/ContentDigest.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/platform/SafeFileWrite.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "WriteHelper.h"
#include "WriteStatePrinters.h"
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
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

using namespace tabwright;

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

// Writes the note at `path` again, its header and last record, as `change`
// makes them.
void rewriteNote(const QString &path, const std::function<void(WriteNote &)> &change)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::optional<WriteNote> note = WriteNote::fromBytes(file.readAll());
    file.close();
    ASSERT_TRUE(note.has_value());
    change(*note);
    ASSERT_TRUE(writeFile(path, note->headerBytes()
                                    + (note->progress ? WriteNote::recordBytes(*note->progress) : QByteArray())));
}

// The note of the one cut-off write to the file `path` leads to.
QString noteOfWriteTo(const QString &path)
{
    const QStringList notes = notesOfWritesTo(path);
    EXPECT_EQ(notes.size(), 1);
    return QDir(InterruptedWrites::folder()).filePath(notes.value(0));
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
    InterruptedWrite folderGone = found;
    folderGone.finding = Finding::FolderGone;
    EXPECT_FALSE(InterruptedWrites::dropNote(folderGone));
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

namespace {

// Saves `contents` over the file the way the application does, in place
// (the file has a second name).
void saveWhole(const QString &path, const QByteArray &contents)
{
    SafeFileWrite write(path);
    ASSERT_EQ(write.write([&](QIODevice &device, Error *) { return device.write(contents) == contents.size(); },
                          nullptr),
              SafeFileWrite::Outcome::Written)
        << write.failureReason().toStdString();
    ASSERT_TRUE(write.wroteInPlace());
}

} // namespace

// Every byte of the file is compared with what the cut-off write left (its
// new bytes up to one edge, the copy's after it), whatever the file's size
// beside the stretch a write announces and whenever it is looked at.
TEST(InterruptedWrites, TheFileIsComparedWithWhatTheCutOffWriteLeft)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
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
        {"killed halfway, then a byte just past the new start changed", "halfway",
         [](const QString &path) { changeByteAt(path, statusOf(path).st_size / 2 + 10); }, Changed},
        {"killed halfway, then a byte of the old end changed", "halfway",
         [](const QString &path) { changeByteAt(path, -10); }, Changed},
        {"killed halfway, then written over in place by another program, keeping its length", "halfway",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_EQ(file.write(linesOf(file.size(), 'x')), file.size());
         },
         Changed},
        {"killed halfway, then saved whole by the application", "halfway",
         [](const QString &path) { saveWhole(path, linesOf(statusOf(path).st_size, 's')); }, Changed},
        {"killed halfway, then saved whole by the application with the very bytes it held", "halfway",
         [](const QString &path) { saveWhole(path, TestSupport::fileContents(path)); }, Changed},
        // Only bytes count, not when they were written.
        {"killed halfway, then only its time changed", "halfway",
         [](const QString &path) {
             const timespec anHourOn[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, bytesOf(path).constData(), anHourOn, 0), 0);
         },
         AsLeft},
        {"killed halfway, then a line added", "halfway",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("one more\n");
         },
         Changed},
        // The system stops a killed write between pages.
        {"killed in a write, on the edge of a block", "torn-8192", leftAlone, AsLeft},
        {"killed in a write, on the edge of a block, then a byte after it changed", "torn-8192",
         [](const QString &path) { changeByteAt(path, statusOf(path).st_size / 2 + 9000); }, Changed},
        // Not what a kill leaves: it cannot be told from a change.
        {"cut inside a block", "torn-5000", leftAlone, Changed},
        {"killed before cutting the old end", "contents-written", leftAlone, AsLeft},
        {"killed once the new contents were on the disk", "synced", leftAlone, Cleared},
        {"killed once the new contents were on the disk, then a byte changed", "synced",
         [](const QString &path) { changeByteAt(path, 100); }, Changed},
    };
    // Under and over the 4 MiB one record used to announce; the new
    // contents shorter or longer than the old.
    const struct {
        qint64 before;
        qint64 after;
    } sizes[] = {{3400000, 3400000 - 3000}, {3400000, 3400000 + 70000}, {10 << 20, (10 << 20) - 3000}};
    for (const auto &size : sizes) {
        const QByteArray before = linesOf(size.before, 'o');
        const QByteArray after = linesOf(size.after, 'n');
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size.before) + " to "
                         + std::to_string(size.after) + " bytes");
            LinkedFile table(before);
            ASSERT_TRUE(runWriterKilledAt(table.path, size.after, 'n', QString::fromLatin1(c.stop)));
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
}

// A put back cut off leaves the file the copy's up to one edge and as the
// save left it after: it is offered again as a put back, never as a file
// written since (whose Keep File would drop the only whole copy), also
// where the file moved before the next start.
TEST(InterruptedWrites, APutBackCutOffIsOfferedAgainAsAPutBack)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(3 << 20, 'o');
    enum Left { AsLeft, Changed };
    const struct {
        const char *name;
        qint64 newLength;
        std::vector<const char *> stops; // the put backs cut off, in turn
        Change change;
        Left left;
        const char *movedTo = nullptr; // where the file is moved next, in its folder
    } cases[] = {
        {"cut off after its first part, then renamed", 3 << 20, {"part-written"}, leftAlone, AsLeft, "renamed.csv"},
        {"cut off after its first part, then moved to another folder", 3 << 20, {"part-written"}, leftAlone, AsLeft,
         "elsewhere/table.csv"},
        {"cut off once it was noted", 3 << 20, {"noted"}, leftAlone, AsLeft},
        {"cut off after its first part", 3 << 20, {"part-written"}, leftAlone, AsLeft},
        {"cut off after its first part, the save having written more", (3 << 20) + 500000, {"part-written"},
         leftAlone, AsLeft},
        {"cut off after its first part, the save having written less", (2 << 20) + 600000, {"part-written"},
         leftAlone, AsLeft},
        {"cut off twice", 3 << 20, {"part-written", "part-written"}, leftAlone, AsLeft},
        {"cut off, then written in place by another program", 3 << 20, {"part-written"},
         [](const QString &path) { changeByteAt(path, -100); }, Changed},
        {"cut off, then written at its edge by another program", 3 << 20, {"part-written"},
         [](const QString &path) { changeByteAt(path, (1 << 20) + 5); }, Changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedFile table(before);
        ASSERT_TRUE(runWriterKilledAt(table.path, c.newLength, 'n', QStringLiteral("halfway")));
        for (const char *stop : c.stops)
            ASSERT_TRUE(runPutBackKilledAt(table.path, QString::fromLatin1(stop)));
        c.change(table.path);
        const QString note = noteOfWriteTo(table.path);
        QString path = table.path;
        if (c.movedTo) {
            path = table.folder.filePath(QString::fromLatin1(c.movedTo));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            ASSERT_TRUE(QFile::rename(table.path, path));
        }
        const QByteArray now = TestSupport::fileContents(path);
        ASSERT_NE(now, before);

        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(path);
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending.first().file, FileLocation::whereNameLeads(path));
        QString reason;
        if (c.left == AsLeft) {
            EXPECT_EQ(pending.first().finding, Finding::Interrupted);
            ASSERT_TRUE(InterruptedWrites::putBack(pending.first(), &reason)) << reason.toStdString();
            EXPECT_EQ(TestSupport::fileContents(path), before);
            EXPECT_EQ(TestSupport::fileContents(table.folder.filePath("other-name.csv")), before);
        } else {
            EXPECT_EQ(pending.first().finding, Finding::ChangedSince);
            const QByteArray beside = InterruptedWrites::besidePath(pending.first());
            ASSERT_TRUE(InterruptedWrites::putBackBeside(pending.first(), beside, &reason)) << reason.toStdString();
            EXPECT_EQ(TestSupport::fileContents(path), now);
            EXPECT_EQ(TestSupport::fileContents(QFile::decodeName(beside)), before);
        }
        EXPECT_FALSE(QFile::exists(note));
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

// A copy missing from a folder that is not the one it was made in (a drive
// not mounted leaves an empty mount point of the same name, on another
// device; a folder renamed leaves nothing, or another folder in its place)
// is neither offered nor forgotten: its note waits until it is back. One
// missing from its own folder is gone, and so goes its note.
TEST(InterruptedWrites, ANoteWhoseCopyIsOutOfReachWaits)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    // Waits: neither offered nor forgotten; Named: the same, but named at
    // start (its folder gone from a device that is there).
    enum Left { Waits, Named, Dropped };
    const struct {
        const char *name;
        // Takes the copy out of reach (or away) and answers what puts it back.
        std::function<std::function<void()>(const QString &place, QString *note)> change;
        Left left;
    } cases[] = {
        // Moved into another folder, where it is not looked for.
        {"its folder moved away",
         [](const QString &place, QString *) {
             EXPECT_TRUE(QDir(place).mkdir("elsewhere"));
             EXPECT_TRUE(QDir(place).rename("drive", "elsewhere/unmounted"));
             return [place] { EXPECT_TRUE(QDir(place).rename("elsewhere/unmounted", "drive")); };
         },
         Named},
        {"its folder moved away, an empty folder of the same name in its place",
         [](const QString &place, QString *) {
             EXPECT_TRUE(QDir(place).mkdir("elsewhere"));
             EXPECT_TRUE(QDir(place).rename("drive", "elsewhere/unmounted"));
             EXPECT_TRUE(QDir(place).mkdir("drive"));
             return [place] {
                 EXPECT_TRUE(QDir(place).rmdir("drive"));
                 EXPECT_TRUE(QDir(place).rename("elsewhere/unmounted", "drive"));
             };
         },
         Named},
        {"its folder on another device now",
         [](const QString &place, QString *note) {
             // As the note of a folder on another drive would say.
             QByteArray copyPath;
             rewriteNote(*note, [&](WriteNote &read) {
                 copyPath = read.copy;
                 *read.copyFolderDevice += 1;
             });
             const QString copy = QFile::decodeName(copyPath);
             EXPECT_TRUE(QFile::rename(copy, copy + ".away"));
             return [note = *note, copy] {
                 rewriteNote(note, [](WriteNote &read) { *read.copyFolderDevice -= 1; });
                 EXPECT_TRUE(QFile::rename(copy + ".away", copy));
             };
         },
         Waits},
        {"its copy removed from its own folder",
         [](const QString &place, QString *) {
             const QStringList copies =
                 QDir(place + "/drive").entryList({QStringLiteral(".table.csv.kept-*")}, QDir::Files | QDir::Hidden);
             EXPECT_EQ(copies.size(), 1);
             EXPECT_TRUE(QFile::remove(place + "/drive/" + copies.value(0)));
             return [] {};
         },
         Dropped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir place;
        const QString folder = place.filePath(QStringLiteral("drive"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/table.csv");
        ASSERT_TRUE(writeFile(file, before));
        ASSERT_EQ(::link(bytesOf(file).constData(), bytesOf(folder + "/other-name.csv").constData()), 0);
        ASSERT_TRUE(runWriterKilledAt(file, before.size(), 'n', QStringLiteral("halfway")));
        const QStringList notes = notesOfWritesTo(file);
        ASSERT_EQ(notes.size(), 1);
        QString note = QDir(InterruptedWrites::folder()).filePath(notes.first());
        const auto findings = [&] {
            QList<Finding> found;
            for (const InterruptedWrite &write : InterruptedWrites::pending()) {
                if (write.note == note)
                    found.append(write.finding);
            }
            return found;
        };

        const std::function<void()> back = c.change(place.path(), &note);
        EXPECT_EQ(findings(), c.left == Named ? QList<Finding>{Finding::FolderGone} : QList<Finding>{});
        EXPECT_TRUE(InterruptedWrites::pendingFor(file).isEmpty());
        EXPECT_EQ(QFile::exists(note), c.left != Dropped);
        back();
        if (c.left != Dropped) {
            ASSERT_EQ(findings(), QList<Finding>{Finding::Interrupted});
            QString reason;
            ASSERT_TRUE(InterruptedWrites::putBack(InterruptedWrites::pendingFor(file).value(0), &reason))
                << reason.toStdString();
            EXPECT_EQ(TestSupport::fileContents(file), before);
        }
        EXPECT_FALSE(QFile::exists(note));
    }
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

// The notes of the last version recorded how far a write might have got, not
// what it wrote there: the file is put back over only where every byte is
// known without that (the write under way had not reached the file), and
// is offered as unconfirmed where it is not.
TEST(InterruptedWrites, ANoteOfTheLastVersionIsActedOnOnlyWhereItsBytesTell)
{
    const QByteArray before = linesOf(5000000, 'o');
    const QByteArray after = linesOf(5000000, 'n');
    constexpr qint64 Written = 100000; // where the last record's write begins
    constexpr qint64 Stretch = 4 << 20; // how far it was said to reach
    enum Left { AsLeft, Unconfirmed, Changed };
    const struct {
        const char *name;
        qint64 newBytes; // the new contents at the file's start
        Change change;
        Left left;
    } cases[] = {
        {"the write under way not begun", Written, leftAlone, AsLeft},
        {"the write under way begun", Written + 5000, leftAlone, Unconfirmed},
        {"the write under way begun, then a byte of the old end changed", Written + 5000,
         [](const QString &path) { changeByteAt(path, -10); }, Changed},
        {"a byte of what was written changed", Written, [](const QString &path) { changeByteAt(path, 10); },
         Changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedFile table(after.left(c.newBytes) + before.mid(c.newBytes));
        const QString copy = table.folder.filePath(QStringLiteral(".table.csv.kept-Ab12Cd"));
        ASSERT_TRUE(writeFile(copy, before));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
        c.change(table.path);
        const QString note = plantNote(table.path, copy);
        ContentDigest written;
        written.add(after.constData(), Written);
        WriteProgress progress;
        progress.written = Written;
        progress.digest = written.value();
        progress.writingEnd = Written + Stretch;
        QFile noteFile(note);
        ASSERT_TRUE(noteFile.open(QIODevice::Append));
        noteFile.write(WriteNote::recordBytes(progress));
        noteFile.close();

        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(table.path);
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending.first().finding, c.left == AsLeft        ? Finding::Interrupted
                                           : c.left == Unconfirmed ? Finding::Unconfirmed
                                                                   : Finding::ChangedSince);
        QString reason;
        EXPECT_EQ(InterruptedWrites::putBack(pending.first(), &reason), c.left == AsLeft) << reason.toStdString();
        if (c.left == AsLeft)
            EXPECT_EQ(TestSupport::fileContents(table.path), before);
        InterruptedWrites::discard(pending.first());
    }
}

// Device numbers change between mounts of a volume (removable drives,
// network and user-space file systems): a copy found under another one is
// known by its size and the digest of its bytes (older notes, which noted
// no digest, by its inode and size), and only a copy whose bytes disagree
// is not valid.
TEST(InterruptedWrites, ACopyUnderAnotherDeviceNumberIsKnownByItsContents)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    const struct {
        const char *name;
        bool olderNote; // noted no digest of the copy
        bool copyChanged;
        Finding finding;
    } cases[] = {
        {"the same contents", false, false, Finding::Interrupted},
        {"a byte of the copy changed", false, true, Finding::NotValid},
        {"a note without the copy's digest, the same inode and size", true, false, Finding::Interrupted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedFile table(before);
        ASSERT_TRUE(runWriterKilledAt(table.path, before.size(), 'n', QStringLiteral("halfway")));
        const QString note = noteOfWriteTo(table.path);
        QString copy;
        // As the volume mounted now under another number would find it.
        rewriteNote(note, [&](WriteNote &read) {
            copy = QFile::decodeName(read.copy);
            read.fileDevice += 1;
            read.copyDevice += 1;
            *read.copyFolderDevice += 1;
            if (c.olderNote)
                read.copyDigest.reset();
        });
        if (c.copyChanged)
            changeByteAt(copy, 1000);
        const QByteArray left = TestSupport::fileContents(table.path);

        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(table.path);
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending.first().finding, c.finding);
        QString reason;
        if (c.finding == Finding::Interrupted) {
            ASSERT_TRUE(InterruptedWrites::putBack(pending.first(), &reason)) << reason.toStdString();
            EXPECT_EQ(TestSupport::fileContents(table.path), before);
            EXPECT_EQ(TestSupport::fileContents(table.folder.filePath("other-name.csv")), before);
            EXPECT_FALSE(QFile::exists(copy));
        } else {
            EXPECT_EQ(pending.first().problem, documentText("NoteCopyNotAsNotedReason"));
            EXPECT_FALSE(InterruptedWrites::putBack(pending.first(), &reason));
            InterruptedWrites::dropNote(pending.first());
            EXPECT_EQ(TestSupport::fileContents(table.path), left);
            EXPECT_TRUE(QFile::exists(copy));
        }
        EXPECT_FALSE(QFile::exists(note));
    }
}

namespace {

// A save of "drive/table.csv" in the place (the file with a second name
// beside it) cut off halfway, then its folder renamed "moved". Empty when a
// step failed.
struct SaveCutOffInRenamedFolder
{
    QString moved; // the file's path now
    QString note;
    QByteArray noted; // where the file's name led when the save began
};

std::optional<SaveCutOffInRenamedFolder> cutOffSaveThenRenameFolder(const QTemporaryDir &place,
                                                                    const QByteArray &before)
{
    const QString file = place.filePath(QStringLiteral("drive/table.csv"));
    if (!QDir(place.path()).mkdir(QStringLiteral("drive")) || !writeFile(file, before)
        || ::link(bytesOf(file).constData(), bytesOf(file + ".link").constData()) != 0
        || !runWriterKilledAt(file, before.size(), 'n', QStringLiteral("halfway")))
        return std::nullopt;
    SaveCutOffInRenamedFolder cut{place.filePath(QStringLiteral("moved/table.csv")), noteOfWriteTo(file),
                                  FileLocation::whereNameLeads(file)};
    if (!QDir(place.path()).rename(QStringLiteral("drive"), QStringLiteral("moved")))
        return std::nullopt;
    return cut;
}

} // namespace

// A folder renamed after a save in it was cut off is found beside where it
// was, by its identity, with the file and the copy in it: offered at start
// as the file at its new place, and put back there; so is it when the file
// is opened at its new place.
TEST(InterruptedWrites, ANoteFollowsItsFileToARenamedFolder)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "opened at its new place");
        QTemporaryDir place;
        const std::optional<SaveCutOffInRenamedFolder> cut = cutOffSaveThenRenameFolder(place, before);
        ASSERT_TRUE(cut);
        const QString &moved = cut->moved;
        const QString &note = cut->note;
        const QByteArray &noted = cut->noted;

        QList<InterruptedWrite> found;
        for (const InterruptedWrite &write :
             atStart ? InterruptedWrites::pending() : InterruptedWrites::pendingFor(moved)) {
            if (write.note == note)
                found.append(write);
        }
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().finding, Finding::Interrupted);
        EXPECT_EQ(found.first().file, FileLocation::whereNameLeads(moved));
        EXPECT_EQ(found.first().notedFile, noted);
        EXPECT_EQ(PosixFile::folderOf(found.first().copy), PosixFile::folderOf(found.first().file));
        QString reason;
        ASSERT_TRUE(InterruptedWrites::putBack(found.first(), &reason)) << reason.toStdString();
        EXPECT_EQ(TestSupport::fileContents(moved), before);
        EXPECT_EQ(TestSupport::fileContents(moved + ".link"), before);
        EXPECT_FALSE(QFile::exists(note));
        EXPECT_EQ(QDir(place.filePath("moved")).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"table.csv", "table.csv.link"}));
    }
}

// A missing path is no changed file: after a cut-off save the file is
// looked for by its identity (then its bytes) in its folder, the folder of
// its identity and the folders known, and judged where it is found; found
// nowhere, its copy may only be put back at its path, and nothing offers to
// remove the copy unless a whole file stands to be kept.
TEST(InterruptedWrites, AFileThatMovedAfterACutOffSaveIsJudgedWhereItIs)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    const QByteArray theirs = "another table of that name\n";
    const struct {
        const char *name;
        // What another program does; the known file (relative) the start
        // knows of beside it.
        std::function<void(QDir &place)> move;
        QString known;
        Finding finding;
        QString foundAt; // relative to the place; empty: at the path noted
        QString putBackTo; // where Put Back writes the old contents (none: not offered)
    } cases[] = {
        {"renamed in its folder", [](QDir &place) { EXPECT_TRUE(place.rename("drive/table.csv", "drive/renamed.csv")); },
         {}, Finding::Interrupted, "drive/renamed.csv", "drive/renamed.csv"},
        {"moved to a folder known",
         [](QDir &place) {
             EXPECT_TRUE(place.mkdir("known"));
             EXPECT_TRUE(place.rename("drive/table.csv", "known/table.csv"));
         },
         "known/recent.csv", Finding::Interrupted, "known/table.csv", "known/table.csv"},
        {"moved to a folder not known",
         [](QDir &place) {
             EXPECT_TRUE(place.mkdir("hidden"));
             EXPECT_TRUE(place.rename("drive/table.csv", "hidden/table.csv"));
         },
         {}, Finding::FileGone, {}, "drive/table.csv"},
        {"its folder renamed", [](QDir &place) { EXPECT_TRUE(place.rename("drive", "renamed")); }, {},
         Finding::Interrupted, "renamed/table.csv", "renamed/table.csv"},
        {"deleted", [](QDir &place) { EXPECT_TRUE(place.remove("drive/table.csv")); }, {}, Finding::FileGone, {},
         "drive/table.csv"},
        {"renamed, another file of its name made",
         [theirs](QDir &place) {
             EXPECT_TRUE(place.rename("drive/table.csv", "drive/old.csv"));
             EXPECT_TRUE(writeFile(place.filePath("drive/table.csv"), theirs));
         },
         {}, Finding::Interrupted, "drive/old.csv", "drive/old.csv"},
        {"deleted, another file of its name made",
         [theirs](QDir &place) {
             EXPECT_TRUE(place.remove("drive/table.csv"));
             EXPECT_TRUE(writeFile(place.filePath("drive/table.csv"), theirs));
         },
         {}, Finding::ChangedSince, "drive/table.csv", "drive/table (previous contents).csv"},
        // Moved to another device: its bytes under a new inode.
        {"copied to a folder known and deleted",
         [](QDir &place) {
             EXPECT_TRUE(place.mkdir("known"));
             EXPECT_TRUE(QFile::copy(place.filePath("drive/table.csv"), place.filePath("known/table.csv")));
             EXPECT_TRUE(place.remove("drive/table.csv"));
         },
         "known/recent.csv", Finding::Interrupted, "known/table.csv", "known/table.csv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        QDir place(temporary.path());
        ASSERT_TRUE(place.mkdir("drive") && place.mkdir("links"));
        const QString file = place.filePath("drive/table.csv");
        ASSERT_TRUE(writeFile(file, before));
        // Its other name lies in a folder nobody looks in: written in place.
        const QString link = place.filePath("links/table.csv");
        ASSERT_EQ(::link(bytesOf(file).constData(), bytesOf(link).constData()), 0);
        ASSERT_TRUE(runWriterKilledAt(file, before.size(), 'n', QStringLiteral("halfway")));
        const QString note = noteOfWriteTo(file);
        const QByteArray cutOff = TestSupport::fileContents(file);
        c.move(place);

        QList<InterruptedWrite> found;
        const QStringList known = c.known.isEmpty() ? QStringList() : QStringList{place.filePath(c.known)};
        for (const InterruptedWrite &write : InterruptedWrites::pending(known)) {
            if (write.note == note)
                found.append(write);
        }
        ASSERT_EQ(found.size(), 1);
        const InterruptedWrite &write = found.first();
        EXPECT_EQ(write.finding, c.finding);
        EXPECT_EQ(write.notedFile, FileLocation::whereNameLeads(file));
        EXPECT_EQ(write.file, c.foundAt.isEmpty() ? write.notedFile : bytesOf(place.filePath(c.foundAt)));
        EXPECT_EQ(write.foundByContents, QString(c.name).startsWith("copied"));
        const bool whole = c.finding != Finding::FileGone;
        EXPECT_EQ(write.mayKeepFile(), whole) << "Keep File only where a whole file stands";
        QString reason;
        if (!whole) {
            EXPECT_FALSE(InterruptedWrites::discard(write, &reason));
            EXPECT_TRUE(QFile::exists(QFile::decodeName(write.copy))) << "the only whole copy stays";
            EXPECT_TRUE(QFile::exists(note));
        }
        const QString putBackTo = place.filePath(c.putBackTo);
        if (c.finding == Finding::ChangedSince) {
            ASSERT_TRUE(InterruptedWrites::putBackBeside(write, InterruptedWrites::besidePath(write), &reason))
                << reason.toStdString();
            EXPECT_EQ(TestSupport::fileContents(file), theirs);
        } else {
            ASSERT_TRUE(InterruptedWrites::putBack(write, &reason)) << reason.toStdString();
        }
        EXPECT_EQ(TestSupport::fileContents(putBackTo), before);
        if (c.finding == Finding::Interrupted && !write.foundByContents)
            EXPECT_EQ(TestSupport::fileContents(link), before) << "under every name";
        if (QString(c.name).startsWith("renamed, another"))
            EXPECT_EQ(TestSupport::fileContents(file), theirs) << "the other file is left as it is";
        if (c.finding == Finding::FileGone)
            EXPECT_EQ(TestSupport::fileContents(link), cutOff) << "told where it is: left as it is";
        EXPECT_FALSE(QFile::exists(note));
        EXPECT_FALSE(QFile::exists(QFile::decodeName(write.copy)));
    }
}

// Keep File removes the copy only while a whole file stands where the file
// was found, read whole when the user answers: one moved away meanwhile
// keeps its copy and note. Put Back at a path a file took meanwhile leaves
// that file as it is.
TEST(InterruptedWrites, ACopyIsRemovedOnlyWhileAWholeFileStandsToBeKept)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    LinkedFile table(before);
    ASSERT_TRUE(runWriterKilledAt(table.path, before.size(), 'n', QStringLiteral("halfway")));
    const QString note = noteOfWriteTo(table.path);
    const InterruptedWrite write = InterruptedWrites::pendingFor(table.path).value(0);
    ASSERT_EQ(write.finding, Finding::Interrupted);
    ASSERT_TRUE(QFile::rename(table.path, table.path + ".away"));
    QString reason;
    EXPECT_FALSE(InterruptedWrites::discard(write, &reason));
    EXPECT_EQ(reason, documentText("FileNotThereToKeepReason").arg(FileLocation::shown(write.file)));
    EXPECT_TRUE(QFile::exists(QFile::decodeName(write.copy)));
    EXPECT_TRUE(QFile::exists(note));
    ASSERT_TRUE(QFile::rename(table.path + ".away", table.path));
    EXPECT_TRUE(InterruptedWrites::discard(write, &reason)) << reason.toStdString();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(write.copy)));
    EXPECT_FALSE(QFile::exists(note));

    // Gone, then a file of its name made before the answer.
    const QByteArray kept = TestSupport::fileContents(table.path);
    ASSERT_TRUE(runWriterKilledAt(table.path, before.size(), 'n', QStringLiteral("halfway")));
    const QString second = noteOfWriteTo(table.path);
    ASSERT_TRUE(QFile::remove(table.path));
    ASSERT_TRUE(QFile::remove(table.folder.filePath("other-name.csv")));
    QList<InterruptedWrite> gone;
    for (const InterruptedWrite &each : InterruptedWrites::pending()) {
        if (each.note == second)
            gone.append(each);
    }
    ASSERT_EQ(gone.size(), 1);
    ASSERT_EQ(gone.first().finding, Finding::FileGone);
    ASSERT_TRUE(writeFile(table.path, "theirs\n"));
    EXPECT_FALSE(InterruptedWrites::putBack(gone.first(), &reason));
    EXPECT_EQ(reason, documentText("FileThereAgainReason"));
    EXPECT_EQ(TestSupport::fileContents(table.path), "theirs\n");
    EXPECT_TRUE(QFile::exists(second));
    ASSERT_TRUE(QFile::remove(table.path));
    ASSERT_TRUE(InterruptedWrites::putBack(gone.first(), &reason)) << reason.toStdString();
    EXPECT_EQ(TestSupport::fileContents(table.path), kept);
    EXPECT_FALSE(QFile::exists(second));
}

// Which files the notes may be of, told from their headers alone: a file
// opened while the notes are checked at start waits only for those.
TEST(InterruptedWrites, TheFilesNotesMayBeOfAreToldFromTheirHeaders)
{
    ASSERT_TRUE(QDir(InterruptedWrites::folder()).removeRecursively());
    QTemporaryDir place;
    ASSERT_TRUE(QDir(place.path()).mkdir(QStringLiteral("drive")));
    const QString file = place.filePath(QStringLiteral("drive/table.csv"));
    const QString other = place.filePath(QStringLiteral("drive/other.csv"));
    const QString copy = place.filePath(QStringLiteral("drive/.table.csv.kept-Ab12Cd"));
    for (const QString &path : {file, other, copy})
        ASSERT_TRUE(writeFile(path, "a,b\n"));
    const QString note = plantNote(file, copy);
    const QByteArray header = TestSupport::fileContents(note);
    const QByteArray copyName = bytesOf(copy);
    const struct {
        const char *name;
        QByteArray noteBytes;
        bool ofFile;
        bool ofOther;
    } cases[] = {
        {"a note of the file", header, true, false},
        {"a header cut short after the copy's name",
         header.left(header.indexOf(copyName) + copyName.size() + 2), true, false},
        {"a note that names nothing", QByteArray("\xa1\x01", 2), true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(note, c.noteBytes));
        EXPECT_EQ(InterruptedWrites::anyNoteNames(file), c.ofFile);
        EXPECT_EQ(InterruptedWrites::anyNoteNames(other), c.ofOther);
    }
    // The file at its new place, by its identity.
    ASSERT_TRUE(writeFile(note, header));
    ASSERT_TRUE(QDir(place.path()).rename(QStringLiteral("drive"), QStringLiteral("moved")));
    EXPECT_TRUE(InterruptedWrites::anyNoteNames(place.filePath(QStringLiteral("moved/table.csv"))));
    EXPECT_FALSE(InterruptedWrites::anyNoteNames(place.filePath(QStringLiteral("moved/other.csv"))));
    // Notes set aside are no one's.
    ASSERT_TRUE(QFile::rename(note, note + QStringLiteral(".damaged")));
    EXPECT_FALSE(InterruptedWrites::anyNoteNames(place.filePath(QStringLiteral("moved/table.csv"))));
    QFile::remove(note + QStringLiteral(".damaged"));
}

// A file found by its identity where the note's name leads nowhere is the
// noted one only on the noted device: an inode number alone names a file on
// every volume, and Keep File, offered for a file taken for the noted one,
// would drop the only whole copy.
TEST(InterruptedWrites, ANoteNeverNamesAFileOnAnotherDeviceWithTheSameInode)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    const struct {
        const char *name;
        quint64 deviceOffBy;
        bool noted;
    } cases[] = {
        {"the same device and inode", 0, true},
        {"the same inode on another device", 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir place;
        // The note's name leads nowhere now: only the identity can tell
        // the file.
        const std::optional<SaveCutOffInRenamedFolder> cut = cutOffSaveThenRenameFolder(place, before);
        ASSERT_TRUE(cut);
        const QString &moved = cut->moved;
        const QString &note = cut->note;
        rewriteNote(note, [&](WriteNote &read) { read.fileDevice += c.deviceOffBy; });
        EXPECT_EQ(InterruptedWrites::anyNoteNames(moved), c.noted);
        EXPECT_EQ(InterruptedWrites::pendingFor(moved).size(), c.noted ? 1 : 0);
        QFile::remove(note);
    }
}

// A copy kept in the notes' folder (the file's folder took no new file)
// while the file's folder is out of reach: the note waits, never offering
// the file as written since (whose Keep File would drop the only whole
// copy), and is named at start only where the folder is gone from its
// device (another folder of its name made there since included).
TEST(InterruptedWrites, ACopyInTheNotesFolderWaitsForItsFilesFolder)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = linesOf(300000, 'o');
    const struct {
        const char *name;
        bool driveNotMounted; // the file's device is not there: nothing is said
        bool replaced = false; // another folder of its name made in its place
    } cases[] = {{"on a drive not mounted", true},
                 {"moved away on its own device", false},
                 {"moved away on its own device, another folder of its name made", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir place;
        ASSERT_TRUE(QDir(place.path()).mkdir(QStringLiteral("drive")));
        const QString file = place.filePath(QStringLiteral("drive/table.csv"));
        ASSERT_TRUE(writeFile(file, before));
        ASSERT_EQ(::link(bytesOf(file).constData(), bytesOf(file + ".link").constData()), 0);
        ASSERT_TRUE(runWriterKilledAt(file, before.size(), 'n', QStringLiteral("halfway")));
        const QString note = noteOfWriteTo(file);
        // The copy as a write makes it where the file's folder refuses one.
        QString copy;
        rewriteNote(note, [&](WriteNote &read) {
            const QString beside = QFile::decodeName(read.copy);
            copy = InterruptedWrites::folder() + QLatin1Char('/') + QFileInfo(beside).fileName();
            EXPECT_TRUE(QFile::rename(beside, copy));
            const struct stat folder = statusOf(InterruptedWrites::folder());
            read.copy = bytesOf(copy);
            read.copyFolderDevice = quint64(folder.st_dev);
            read.copyFolderInode = quint64(folder.st_ino);
            if (c.driveNotMounted) {
                read.fileDevice += 1;
                *read.fileFolderDevice += 1;
            }
        });
        // Moved where it is not looked for.
        ASSERT_TRUE(QDir(place.path()).mkpath(QStringLiteral("elsewhere")));
        ASSERT_TRUE(QDir(place.path()).rename(QStringLiteral("drive"), QStringLiteral("elsewhere/away")));
        if (c.replaced)
            ASSERT_TRUE(QDir(place.path()).mkdir(QStringLiteral("drive")));

        QList<Finding> atStart;
        for (const InterruptedWrite &write : InterruptedWrites::pending()) {
            if (write.note == note)
                atStart.append(write.finding);
        }
        // The copy is there: its file may get it back at its path.
        EXPECT_EQ(atStart, c.driveNotMounted ? QList<Finding>{} : QList<Finding>{Finding::FileGone});
        EXPECT_TRUE(InterruptedWrites::pendingFor(file).isEmpty());
        EXPECT_TRUE(QFile::exists(note));
        EXPECT_TRUE(QFile::exists(copy));

        if (c.replaced)
            ASSERT_TRUE(QDir(place.path()).rmdir(QStringLiteral("drive")));
        ASSERT_TRUE(QDir(place.path()).rename(QStringLiteral("elsewhere/away"), QStringLiteral("drive")));
        const QList<InterruptedWrite> back = InterruptedWrites::pendingFor(file);
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back.first().finding, Finding::Interrupted);
        QString reason;
        ASSERT_TRUE(InterruptedWrites::putBack(back.first(), &reason)) << reason.toStdString();
        EXPECT_EQ(TestSupport::fileContents(file), before);
        EXPECT_EQ(TestSupport::fileContents(file + ".link"), before);
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_FALSE(QFile::exists(note));
    }
}

namespace {

// The header of a note of a write of `file` with its copy at `copy`.
QByteArray headerOf(const QByteArray &file, const QByteArray &copy)
{
    WriteNote note;
    note.file = file;
    note.copy = copy;
    note.copySize = 14;
    // The copy's identity where it is there: only the records are amiss.
    struct stat status;
    if (::stat(copy.constData(), &status) == 0) {
        note.copyDevice = quint64(status.st_dev);
        note.copyInode = quint64(status.st_ino);
    }
    note.notesProgress = true;
    note.blockSize = BlockDigests::BlockSize;
    return note.headerBytes();
}

// The bytes read by this process so far.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// A note that cannot be read is set aside under a name no reader looks at,
// never removed, and what can be read of it names the file and the copy.
// One larger than any note of its file is refused from its size, without
// being read whole.
TEST(InterruptedWrites, ANoteThatCannotBeReadIsSetAsideAndNamed)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("table.csv"));
    const QString copy = folder.filePath(QStringLiteral(".table.csv.kept-Ab12Cd"));
    ASSERT_TRUE(writeFile(file, "the user's table\n"));
    ASSERT_TRUE(writeFile(copy, "the old table\n"));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray fileBytes = FileLocation::whereNameLeads(file);
    const QByteArray copyBytes = bytesOf(copy);
    const QByteArray header = headerOf(fileBytes, copyBytes);
    // Records a write of that small a file never notes so many of.
    WriteProgress record;
    record.written = 0;
    record.writingEnd = 17;
    record.blocks = QByteArray(8, 'd');
    const QByteArray records = WriteNote::recordBytes(record).repeated((32 << 20) / 40);
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray file, copy; // what can be read of them
    } cases[] = {
        {"not a note", "\xa5 not a note", {}, {}},
        {"a header cut short after the copy's name", header.left(header.indexOf(copyBytes) + copyBytes.size() + 3),
         fileBytes, copyBytes},
        {"a header cut short inside the copy's name", header.left(header.indexOf(copyBytes) + 5), fileBytes, {}},
        // Each path is looked for on its own.
        {"a header whose first byte is damaged", QByteArray(1, '\xff') + header.mid(1), fileBytes, copyBytes},
        {"a header whose file entry is damaged", QByteArray(header).replace(QByteArray("\x64" "file"), "\x64" "fi\xff" "e"),
         {}, copyBytes},
        {"a header without a copy", headerOf(fileBytes, {}), fileBytes, {}},
        {"far larger than any note of its file", header + records, fileBytes, copyBytes},
    };
    ASSERT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString note = InterruptedWrites::folder() + QStringLiteral("/note-unreadable");
        ASSERT_TRUE(writeFile(note, c.bytes));
        EXPECT_TRUE(InterruptedWrites::pendingFor(file).isEmpty()) << "left for the start";

        const qint64 readBefore = bytesReadSoFar();
        const QList<InterruptedWrite> pending = InterruptedWrites::pending();
        const qint64 read = bytesReadSoFar() - readBefore;
        const auto found = std::find_if(pending.begin(), pending.end(), [&](const InterruptedWrite &write) {
            return write.finding == Finding::Unreadable;
        });
        ASSERT_NE(found, pending.end());
        const InterruptedWrite &write = *found;
        EXPECT_EQ(write.finding, Finding::Unreadable);
        EXPECT_EQ(write.file, c.file);
        EXPECT_EQ(write.copy, c.copy);
        EXPECT_EQ(write.note, note + QStringLiteral(".damaged"));
        EXPECT_FALSE(QFile::exists(note));
        EXPECT_EQ(TestSupport::fileContents(write.note), c.bytes);
        if (readBefore >= 0)
            EXPECT_LT(read, 1 << 20) << "not read whole";
        // Set aside for good: not found again, and nothing else changes.
        InterruptedWrites::dropNote(write);
        EXPECT_TRUE(QFile::exists(write.note));
        const QList<InterruptedWrite> again = InterruptedWrites::pending();
        EXPECT_TRUE(std::none_of(again.begin(), again.end(), [](const InterruptedWrite &write) {
            return write.finding == Finding::Unreadable;
        }));
        EXPECT_EQ(TestSupport::fileContents(file), "the user's table\n");
        EXPECT_EQ(TestSupport::fileContents(copy), "the old table\n");
        ASSERT_TRUE(QFile::remove(write.note));
    }
}

// A put back cut off on the edge of a block, where the contents it was
// writing over happen to agree with the copy's for some bytes past that
// edge: judged from the edge (not from the first byte that differs), it is
// offered again as a put back, and puts the copy back whole.
TEST(InterruptedWrites, APutBackCutOffIsJudgedFromTheEdgeOfABlock)
{
    constexpr qint64 Size = 3 << 20;
    constexpr qint64 Edge = 1 << 20; // where the put back was cut off
    const QByteArray before = linesOf(Size, 'o');
    for (const qint64 agreeing : {qint64(0), qint64(100), qint64(5000)}) {
        SCOPED_TRACE(std::to_string(agreeing) + " bytes past the edge agree");
        // As the save left it: its new contents written whole, not yet cut.
        QByteArray saved = linesOf(Size, 'n');
        saved.replace(Edge, agreeing, before.mid(Edge, agreeing));
        LinkedFile table(saved);
        const QString copy = table.folder.filePath(QStringLiteral(".table.csv.kept-Ab12Cd"));
        ASSERT_TRUE(writeFile(copy, before));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
        const QString note = plantNote(table.path, copy);
        ContentDigest written;
        written.add(saved.constData(), Size);
        WriteProgress wrote;
        wrote.written = Size;
        wrote.digest = written.value();
        wrote.writingEnd = Size;
        wrote.final = true;
        WriteProgress puttingBack;
        puttingBack.kind = WriteProgress::Kind::PuttingBack;
        puttingBack.fileSize = Size;
        const int descriptor = ::open(bytesOf(table.path).constData(), O_RDWR);
        ASSERT_GE(descriptor, 0);
        int error = 0;
        ASSERT_TRUE(BlockDigests::ofFile(descriptor, 0, Size, Size, &puttingBack.blocks, &error));
        {
            QFile noteFile(note);
            ASSERT_TRUE(noteFile.open(QIODevice::Append));
            noteFile.write(WriteNote::recordBytes(wrote) + WriteNote::recordBytes(puttingBack));
        }
        // The put back's first part reached the file.
        ASSERT_EQ(::pwrite(descriptor, before.constData(), Edge, 0), Edge);
        ::close(descriptor);

        const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(table.path);
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending.first().finding, Finding::Interrupted);
        QString reason;
        ASSERT_TRUE(InterruptedWrites::putBack(pending.first(), &reason)) << reason.toStdString();
        EXPECT_EQ(TestSupport::fileContents(table.path), before);
        EXPECT_EQ(TestSupport::fileContents(table.folder.filePath("other-name.csv")), before);
        EXPECT_FALSE(QFile::exists(note));
    }
}

namespace {

// A note that follows its write, and the first record of that write.
std::pair<WriteNote, WriteProgress> noteWithOneRecord()
{
    WriteNote note;
    note.file = "/a/table.csv";
    note.copy = "/a/.table.csv.kept-abcdef";
    note.notesProgress = true;
    note.blockSize = 4096;
    WriteProgress first;
    first.written = 4096;
    first.digest = 77;
    first.writingEnd = 8192;
    first.blocks = QByteArray(8, 'b');
    return {note, first};
}

} // namespace

TEST(WriteNote, ARecordCutShortEndsTheRecords)
{
    const auto [note, first] = noteWithOneRecord();
    WriteProgress second = first;
    second.written = 8192;
    second.writingEnd = 12288;
    const QByteArray bytes = note.headerBytes() + WriteNote::recordBytes(first);
    const QByteArray secondBytes = WriteNote::recordBytes(second);
    for (qsizetype cut = 0; cut < secondBytes.size(); ++cut) {
        const std::optional<WriteNote> read = WriteNote::fromBytes(bytes + secondBytes.left(cut));
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(read->progress.has_value());
        EXPECT_EQ(read->progress->written, first.written);
        EXPECT_EQ(read->progress->digest, first.digest);
        EXPECT_EQ(read->progress->writingEnd, first.writingEnd);
        EXPECT_EQ(read->progress->blocks, first.blocks);
        EXPECT_EQ(read->wholeSize, bytes.size()) << "a record added goes where the cut one began";
    }
    EXPECT_EQ(WriteNote::fromBytes(bytes + secondBytes)->progress->written, 8192);
    EXPECT_FALSE(WriteNote::fromBytes(bytes.left(10)).has_value());
}

// A whole record that cannot be understood (damaged, or of a newer kind)
// ends the records: what follows it is not trusted, and the last record
// before it counts.
TEST(WriteNote, WhatFollowsARecordNotUnderstoodIsNotTrusted)
{
    const auto [note, first] = noteWithOneRecord();
    WriteProgress later = first;
    later.written = 8192;
    later.writingEnd = 12288;
    QCborMap writeWithoutDigest;
    writeWithoutDigest.insert(QStringLiteral("written"), 8192);
    writeWithoutDigest.insert(QStringLiteral("writingEnd"), 12288);
    QCborMap putBackWithoutBlocks;
    putBackWithoutBlocks.insert(QStringLiteral("putBack"), true);
    putBackWithoutBlocks.insert(QStringLiteral("fileSize"), 100);
    const struct {
        const char *name;
        QByteArray bytes;
    } notUnderstood[] = {
        {"a number", QCborValue(7).toCbor()},
        {"a write without its digest", QCborValue(writeWithoutDigest).toCbor()},
        {"a put back without its blocks", QCborValue(putBackWithoutBlocks).toCbor()},
    };
    const QByteArray trusted = note.headerBytes() + WriteNote::recordBytes(first);
    for (const auto &c : notUnderstood) {
        SCOPED_TRACE(c.name);
        const std::optional<WriteNote> read = WriteNote::fromBytes(trusted + c.bytes + WriteNote::recordBytes(later));
        ASSERT_TRUE(read && read->progress);
        EXPECT_EQ(read->progress->written, first.written);
        EXPECT_EQ(read->progress->writingEnd, first.writingEnd);
        EXPECT_EQ(read->wholeSize, trusted.size());
    }
}

// A large file's note holds many records, read a part at a time: the last
// whole one counts, whatever its kind.
TEST(WriteNote, TheLastWholeRecordOfALongNoteCounts)
{
    QTemporaryDir folder;
    WriteNote note;
    note.file = "/a/table.csv";
    note.copy = "/a/.table.csv.kept-abcdef";
    note.notesProgress = true;
    note.blockSize = 4096;
    QByteArray bytes = note.headerBytes();
    WriteProgress writing;
    writing.blocks = QByteArray(2048, 'd'); // a write of 1 MiB
    for (int record = 0; record < 5000; ++record) {
        writing.written = qint64(record) << 20;
        writing.writingEnd = writing.written + (1 << 20);
        bytes += WriteNote::recordBytes(writing);
    }
    WriteProgress puttingBack;
    puttingBack.kind = WriteProgress::Kind::PuttingBack;
    puttingBack.fileSize = 123456;
    puttingBack.blocks = QByteArray(8 * 31, 'p');
    WriteProgress writtenSince;
    writtenSince.kind = WriteProgress::Kind::WrittenSince;
    const QByteArray last = WriteNote::recordBytes(puttingBack);
    const struct {
        const char *name;
        QByteArray bytes;
        WriteProgress::Kind kind;
        qint64 written;
    } cases[] = {
        {"writes only", bytes, WriteProgress::Kind::Writing, qint64(4999) << 20},
        {"then a put back", bytes + last, WriteProgress::Kind::PuttingBack, 0},
        {"then a put back cut short", bytes + last.left(last.size() - 3), WriteProgress::Kind::Writing,
         qint64(4999) << 20},
        {"then a save", bytes + last + WriteNote::recordBytes(writtenSince), WriteProgress::Kind::WrittenSince, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("note"));
        ASSERT_TRUE(writeFile(path, c.bytes));
        const int descriptor = ::open(bytesOf(path).constData(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        const std::optional<WriteNote> read = WriteNote::fromFile(descriptor);
        ::close(descriptor);
        ASSERT_TRUE(read && read->progress);
        EXPECT_EQ(read->progress->kind, c.kind);
        if (c.kind == WriteProgress::Kind::Writing)
            EXPECT_EQ(read->progress->written, c.written);
        if (c.kind == WriteProgress::Kind::PuttingBack) {
            EXPECT_EQ(read->progress->fileSize, 123456);
            EXPECT_EQ(read->progress->blocks, puttingBack.blocks);
        }
    }
}

// Blocks are cut where a killed write may stop: at every multiple of the
// block size, and where a write ends.
TEST(BlockDigests, BlocksAreCutAtEveryMultipleAndWhereAWriteEnds)
{
    const struct {
        qint64 from, to, alsoAt;
        std::vector<std::pair<qint64, qint64>> blocks;
    } cases[] = {
        {0, 10000, 10000, {{0, 4096}, {4096, 8192}, {8192, 10000}}},
        {5000, 9000, 9000, {{5000, 8192}, {8192, 9000}}},
        {0, 12288, 5000, {{0, 4096}, {4096, 5000}, {5000, 8192}, {8192, 12288}}},
        {100, 200, 150, {{100, 150}, {150, 200}}},
        {8192, 8192, 8192, {}},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<qint64, qint64>> blocks;
        BlockDigests::forEachBlock(c.from, c.to, c.alsoAt, [&](qint64 start, qint64 end) {
            blocks.emplace_back(start, end);
            return true;
        });
        EXPECT_EQ(blocks, c.blocks) << c.from << " to " << c.to << ", also at " << c.alsoAt;
    }
}

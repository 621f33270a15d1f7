// Whether a file held still while it was read: every way another program
// may write it shows, and nothing else does.
#include "tabwright/platform/FileReadCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace tabwright;

namespace {

// Writes the bytes and lets the QFile destructor close the file, so the data is on disk before the
// check looks at it.
void write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    file.write(bytes);
}

} // namespace

TEST(FileReadCheck, AnyWriteOrReplacementDuringTheReadShowsAndNothingElseDoes)
{
    // Each case runs between taking the check and asking it, and changed is what changedSinceStart
    // must then report.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> duringRead;
        bool changed;
    } cases[] = {
        {"left alone", [](const QString &) {}, false},
        {"read by another program", [](const QString &path) { QFile file(path); ASSERT_TRUE(file.open(QIODevice::ReadOnly)); file.readAll(); }, false},
        {"appended to", [](const QString &path) { write(path, "\nmore", QIODevice::Append); }, true},
        {"cut short", [](const QString &path) { ASSERT_TRUE(QFile::resize(path, 3)); }, true},
        {"written in place a moment later",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("AB");
             // Overwriting two bytes keeps the size at 8, so the modification time is pushed two
             // seconds ahead to make sure it differs from the time taken at the start.
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
         },
         true},
        {"another file renamed into its place",
         [](const QString &path) {
             // QSaveFile writes a separate file and renames it over path on commit, leaving the
             // same bytes and size, so only the replacement itself can show.
             QSaveFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("a,b\nc,d\n");
             ASSERT_TRUE(file.commit());
         },
         true},
        {"removed", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, true},
    };
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("table.csv");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left, including nothing after the removed case; a
        // failed remove is ignored.
        QFile::remove(path);
        write(path, "a,b\nc,d\n");
        const FileReadCheck check(path);
        EXPECT_TRUE(check.atStart().exists);
        // "a,b\n" plus "c,d\n" is 8 bytes.
        EXPECT_EQ(check.atStart().size, 8);
        c.duringRead(path);
        EXPECT_EQ(check.changedSinceStart(), c.changed);
    }
}

// Opening a pipe for reading waits for a writer: the check never does.
TEST(FileReadCheck, APipeInTheFilesPlaceIsLookedAtWithoutWaiting)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("pipe.csv");
    // A pipe stands where the file would be; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const FileReadCheck check(path);
    EXPECT_TRUE(check.atStart().exists);
    EXPECT_FALSE(check.changedSinceStart());
}

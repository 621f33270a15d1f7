// A save to be killed: writes LENGTH bytes of lines of FILL over PATH through
// the safe file write, and at the point named by STOP prints "stopped" and
// waits for its end. STOP is a step of the write, "note-made" or
// "copy-named" (once either has its name), "halfway" (the writer has
// handed over half its bytes, in pieces of 64 KiB), "torn-N" (after
// halfway, the next write is noted and only its bytes up to N past its
// first edge of a block reach the file, as a write the system stopped there
// leaves it) or "none". Exits 0
// once written, 1 otherwise.
//   tabwright_write_helper PATH LENGTH FILL STOP
// Or a put back to be killed: puts back the copy of the interrupted save of
// PATH, stopping where STOP says: "noted" (before the file is written) or
// "part-written" (after the first part of the copy reached the file).
//   tabwright_write_helper --put-back PATH STOP
#include "tabwright/platform/BlockDigests.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/platform/SafeFileWrite.h"
#include "WriteHelper.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *stopAt = "none";

void stop()
{
    std::puts("stopped");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void stopIf(const char *point)
{
    if (std::strcmp(point, stopAt) == 0)
        stop();
}

const char *nameOf(SafeFileWrite::Step step)
{
    switch (step) {
    case SafeFileWrite::Step::TemporaryMade:
        return "temporary-made";
    case SafeFileWrite::Step::CopyMade:
        return "copy-made";
    case SafeFileWrite::Step::CopiedAside:
        return "copied-aside";
    case SafeFileWrite::Step::ContentsWritten:
        return "contents-written";
    case SafeFileWrite::Step::Synced:
        return "synced";
    }
    return "";
}

ino_t inodeOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_ino;
}

// Once a write after halfway is noted, the first `torn` bytes of what the
// note says it writes reach the file, and the writer stops.
void tearTheNextWrite(const QString &path, const QByteArray &contents, qint64 torn)
{
    const ino_t file = inodeOf(path);
    PosixFile::setRecorder([=](const PosixFile::RecordedStep &step) {
        if (step.step != PosixFile::Step::Write || step.inode == file)
            return;
        const QStringList notes = notesOfWritesTo(path);
        QFile noteFile(QDir(InterruptedWrites::folder()).filePath(notes.value(0)));
        if (notes.size() != 1 || !noteFile.open(QIODevice::ReadOnly))
            return;
        const std::optional<WriteNote> note = WriteNote::fromBytes(noteFile.readAll());
        if (!note || !note->progress || note->progress->final)
            return;
        // Counted from the first edge of a block in the write, where the
        // system could have stopped it.
        const qint64 from = note->progress->written;
        const qint64 edge = (from + BlockDigests::BlockSize - 1) / BlockDigests::BlockSize * BlockDigests::BlockSize;
        const qint64 size = std::min(edge + torn, note->progress->writingEnd) - from;
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        if (descriptor < 0 || ::pwrite(descriptor, contents.constData() + from, size_t(size), off_t(from)) != size)
            std::exit(3);
        stop();
    });
}

int putBack(const QString &path)
{
    const ino_t file = inodeOf(path);
    PosixFile::setRecorder([file](const PosixFile::RecordedStep &step) {
        if (step.inode == file && step.step == PosixFile::Step::Write)
            stopIf("part-written");
        else if (step.inode != file && step.step == PosixFile::Step::Sync)
            stopIf("noted");
    });
    const QList<InterruptedWrite> pending = InterruptedWrites::pendingFor(path);
    QString reason;
    return pending.size() == 1 && InterruptedWrites::putBack(pending.first(), &reason) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--put-back") == 0) {
        stopAt = argv[3];
        return putBack(QFile::decodeName(argv[2]));
    }
    if (argc != 5)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    const QByteArray contents = linesOf(QByteArray(argv[2]).toLongLong(), argv[3][0]);
    stopAt = argv[4];
    const bool tears = std::strncmp(stopAt, "torn-", 5) == 0;
    SafeFileWrite::setStepHook([](SafeFileWrite::Step step) { stopIf(nameOf(step)); });
    PosixFile::setRecorder([](const PosixFile::RecordedStep &step) {
        if (step.step == PosixFile::Step::Name)
            stopIf(step.path.contains(".kept-") ? "copy-named" : "note-made");
    });
    SafeFileWrite write(path);
    const SafeFileWrite::Outcome outcome = write.write(
        [&](QIODevice &device, Error *) {
            return writeInPieces(device, contents, [&] {
                stopIf("halfway");
                if (tears)
                    tearTheNextWrite(path, contents, QByteArray(stopAt + 5).toLongLong());
                return true;
            });
        },
        nullptr);
    return outcome == SafeFileWrite::Outcome::Written ? 0 : 1;
}

// A save to be killed: writes LENGTH bytes of lines of FILL over PATH through
// the safe file write, and at the point named by STOP prints "stopped" and
// waits for its end. STOP is a step of the write, "halfway" (the writer has
// handed over half its bytes, in pieces of 64 KiB) or "none". Exits 0 once
// written, 1 otherwise.
//   tabwright_write_helper PATH LENGTH FILL STOP
#include "tabwright/platform/SafeFileWrite.h"
#include "WriteHelper.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

const char *stopAt = "none";

void stopIf(const char *point)
{
    if (std::strcmp(point, stopAt) != 0)
        return;
    std::puts("stopped");
    std::fflush(stdout);
    for (;;)
        ::pause();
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 5)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    const QByteArray contents = linesOf(QByteArray(argv[2]).toLongLong(), argv[3][0]);
    stopAt = argv[4];
    SafeFileWrite::setStepHook([](SafeFileWrite::Step step) { stopIf(nameOf(step)); });
    SafeFileWrite write(path);
    const SafeFileWrite::Outcome outcome = write.write(
        [&contents](QIODevice &device, Error *) {
            // In pieces, as the table's writer hands them over.
            constexpr qint64 Piece = 64 << 10;
            const qint64 half = contents.size() / 2;
            for (qint64 at = 0; at < contents.size();) {
                if (at == half)
                    stopIf("halfway");
                const qint64 size = std::min(Piece, (at < half ? half : contents.size()) - at);
                if (device.write(contents.constData() + at, size) != size)
                    return false;
                at += size;
            }
            return true;
        },
        nullptr);
    return outcome == SafeFileWrite::Outcome::Written ? 0 : 1;
}

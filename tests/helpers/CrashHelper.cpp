// Installs the crash handler with its logs in the folder given as the only
// argument, then crashes. No core file is written.
#include "tabwright/platform/CrashLog.h"

#include <QString>
#include <QtGlobal>

#include <sys/prctl.h>
#include <sys/resource.h>

using namespace tabwright;

int main(int argc, char **argv)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A core_pattern that pipes to a collector ignores the limit; this does not.
    prctl(PR_SET_DUMPABLE, 0);
    if (argc < 2)
        return 2;
    CrashLog::installHandler(QString::fromLocal8Bit(argv[1]));
    // Address 0, from a value the compiler cannot see through.
    volatile int *nowhere = reinterpret_cast<volatile int *>(static_cast<quintptr>(argc) - 2);
    *nowhere = 1;
    return 0;
}

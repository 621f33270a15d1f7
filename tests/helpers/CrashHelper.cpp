// Installs the crash handler with its logs in the folder given as the only
// argument, then crashes. No core file is written.
#include "CrashLog.h"

#include <QString>
#include <QtGlobal>

#include <sys/resource.h>

int main(int argc, char **argv)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (argc < 2)
        return 2;
    CrashLog::installHandler(QString::fromLocal8Bit(argv[1]));
    // Address 0, from a value the compiler cannot see through.
    volatile int *nowhere = reinterpret_cast<volatile int *>(static_cast<quintptr>(argc) - 2);
    *nowhere = 1;
    return 0;
}

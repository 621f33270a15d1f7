// How many threads work spread over cores can use: the cores the process
// may run on, less those other work keeps busy right now. A busy machine
// gets fewer threads, so that work cut into pieces never takes longer by
// the clock than on one thread, nor much more processor time.
#pragma once

namespace UsableCores {

// Cores in the process's affinity mask (at least 1).
int allowed();
// Of allowed(), those that the tasks other than the caller's thread, ready
// to run at this moment, leave free; at least 1.
int freeNow();
// The same from counts (for tests): `runnable` tasks ready to run in the
// whole system, the caller's thread among them.
int freeOf(int allowedCores, int runnable);

} // namespace UsableCores

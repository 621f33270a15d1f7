// How many threads work spread over cores gets: the cores the process may
// run on, less those other work keeps busy right now, but never fewer than
// half of them. The system shares a busy core among the threads ready to
// run, so one thread on a busy machine gets only part of a core: a few
// threads keep the work from taking longer by the clock than it would on
// one core of its own, and cost no more processor time.
#pragma once


namespace tabwright {
namespace UsableCores {

// Cores in the process's affinity mask (at least 1).
int allowed();
// Of allowed(), those that the tasks other than the caller's thread, ready
// to run at this moment, leave free; at least 1.
int freeNow();
// The same from counts (for tests): `runnable` tasks ready to run in the
// whole system, the caller's thread among them.
int freeOf(int allowedCores, int runnable);
// The threads for work spread over the cores now: freeNow(), but at least
// half of allowed(), and two where two are allowed.
int threadsNow();
// The same from counts (for tests).
int threadsOf(int allowedCores, int freeCores);

} // namespace UsableCores

} // namespace tabwright

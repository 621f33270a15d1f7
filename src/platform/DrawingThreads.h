// Qt's raster engine splits a large fill over the threads of Qt's global
// pool and waits for the pieces. A thread the pool cannot make at that
// moment (the address space used up, under a limit, by a read running
// beside) loses its piece, and the drawing waits for ever. Long work that
// may use up the memory therefore has the pool's threads made first, while
// there is room for them, and they never expire: no later drawing needs a
// new one.
#pragma once


namespace tabwright {
namespace DrawingThreads {

// Makes every thread of Qt's global pool (at once, without waiting) and
// keeps them from expiring.
void makeReady();

} // namespace DrawingThreads

} // namespace tabwright

// Reading a file without blocking the interface: the read runs on a pool
// thread while the interface thread goes on drawing; a read still going
// after about a second shows the progress window, with the share of the file
// read and Cancel, which stops the read. Stateless; one call per read.
#pragma once

#include <QString>

#include <functional>

class BRTCSVReadObserver;
class BRTProgressDescriptor;

namespace CSVReadProgress {

struct Timing
{
    // Smaller files are read on the calling thread: they take moments.
    qint64 minimumBytes = 4 << 20;
    int showAfterMilliseconds = 1000;
};

// Runs `read`, which hands the observer to every parser it makes, and returns
// once it is over; false when the user cancelled it (what it read is then
// to be dropped). `title` names the file in the progress window.
bool run(const QString &title, qint64 fileBytes, const std::function<void(BRTCSVReadObserver *)> &read);

// For tests: the timing, and a hook the reading thread calls with the
// progress before it starts, so a test can cancel before a single byte.
void setTiming(const Timing &timing);
Timing timing();
void setBeforeReadHook(std::function<void(const BRTProgressDescriptor &)> hook);
// For tests: a hook the reading threads call with the bytes read so far at
// each progress report, so a test can act in the middle of a read.
void setProgressHook(std::function<void(qint64 bytesRead)> hook);

} // namespace CSVReadProgress

// One modal alert or sheet at a time over each window. Two that come
// together (a read that finds both ragged rows and a file written to
// meanwhile) would otherwise lie one over the other, and the lower one,
// though it looks ready, takes no click until the upper is answered. Here
// the second waits and shows once the first has ended, in the order they
// came. A dialog counts as ended when it finishes or is deleted; a queued one
// that is deleted before its turn is dropped. The queue of a window lives in
// a child of the window and goes with it.
#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace tabwright {


namespace SheetQueue {

// Calls `show` now when no dialog presented here is up over `window`'s
// top-level window, else once every one presented before it has ended.
// `show` must show `dialog` modal over that window. A null window shows at
// once: an application-modal dialog lies over every window.
void present(QDialog *dialog, QWidget *window, std::function<void()> show);

} // namespace SheetQueue

} // namespace tabwright

// The frame of the document window closed last, kept in the defaults under
// "NSWindow Frame CSVDocumentWindow" (QWidget::saveGeometry()), so that the
// next new document window, in this run or the next, opens where it stood.
// It is used once: later windows cascade from that one.
#pragma once

#include <QString>

class QWidget;

namespace LastClosedWindowFrame {

inline const QString DefaultsKey = QStringLiteral("NSWindow Frame CSVDocumentWindow");

// Keeps the frame of `window`, which is closing (null: nothing changes).
void remember(const QWidget *window);

// Gives `window` (not shown yet) the kept frame and forgets it. False, with
// `window` untouched, when there is none, it does not restore, or a shown
// window of the application stands exactly there (the new one would hide
// it: it cascades instead).
bool applyTo(QWidget *window);

} // namespace LastClosedWindowFrame

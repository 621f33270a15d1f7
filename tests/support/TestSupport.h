// Helpers shared by every test suite.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QWidget;

namespace TestSupport {

// A folder of the temporary directory that lives for the whole test run.
QString scratchDirectory();

// Writes bytes to a new file in the scratch folder and returns its path.
QString writeScratchFile(const QString &name, const QByteArray &bytes);

// A picture of a sheet over its window. The offscreen platform keeps every
// window apart, so the two grabs are laid together here.
QPixmap grabSheetOverWindow(QWidget *sheet);

// The folder TABWRIGHT_SCREENSHOT_DIR names for pictures to be looked at;
// empty when the variable is not set.
QString screenshotDirectory();

// Keeps `picture` as `name` in the screenshot folder; does nothing when there
// is none. False only when a picture was to be kept and could not be.
bool saveScreenshot(const QPixmap &picture, const QString &name);

// Shows `window` and keeps a picture of it as `name` in the screenshot
// folder; does nothing (not even show it) when there is none.
void saveWindowScreenshot(QWidget *window, const QString &name);

// A picture of a sheet laid over its parent window, saved as `name` in the
// folder TABWRIGHT_SCREENSHOT_DIR names (nothing when it is not set). The
// offscreen platform keeps every window apart, so the two are composed by
// hand. `sheet` must have a parent widget.
void saveSheetScreenshot(QWidget *sheet, const QString &name);

// Sends a key press to `widget` as if typed while it has the focus.
void pressKey(QWidget *widget, int key);

} // namespace TestSupport

// The application's main window: the window whose document or content the
// user works on, as against a dialog, tool window or sheet in front of it.
// It is the active window, or the window such a window belongs to; there is
// none while no window of the application is active.
#pragma once


class QWidget;

namespace tabwright {

namespace ApplicationMainWindow {

QWidget *mainWindow();
// Whether the application has a main window and it is shown.
bool isMainWindowVisible();

} // namespace ApplicationMainWindow

} // namespace tabwright

// The start of the windowing system, while the QApplication is made. Qt
// ends the process with a fatal message when it finds no display to talk to
// (started over ssh or sudo without DISPLAY, say): that is no crash of the
// application, so it must not leave a crash log to offer at the next start.
// Between begin() and end() the messages Qt logs are kept; a fatal one
// writes them to standard error, where the user sees why (the fatal message
// itself goes there through the console log), and exits with status 1.
// Main thread, once per process.
#pragma once


namespace tabwright {
namespace WindowingSystemStart {

void begin();
// The windowing system runs: messages are handled as before begin().
void end();

} // namespace WindowingSystemStart

} // namespace tabwright

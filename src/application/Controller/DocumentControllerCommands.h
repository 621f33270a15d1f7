// The application's commands in a document window's File menu: New, Open…,
// Open Recent, Import…, New from Selected Rows, Reopen with Encoding and
// Quit, around the window's own Save, Revert and Close items, and the list of
// open document windows in the Window menu. They act on the
// window's document through the application and document controllers, and
// the window's selection changes are reported as window-state changes.
#pragma once

class AppController;
class CSVDocumentWindow;

void installDocumentControllerCommands(CSVDocumentWindow &window, AppController &app);

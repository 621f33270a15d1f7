// The application's own commands on every document window: Edit >
// Preferences… (Ctrl+,), Help > About Tabwright, Help > Send Feedback… and
// Help > Tabwright Website (off when the address is empty).
#pragma once

class AppController;
class CSVDocumentWindow;

void installApplicationCommands(CSVDocumentWindow &window, AppController &app);

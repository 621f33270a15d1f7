// The file panel of Save, Save As and Export: Qt's own (not the desktop's)
// save dialog, so that an accessory view can sit below its file list,
// offering the CSV and TXT types and adding the chosen type's extension to a
// name typed without one. Free functions over a QFileDialog the caller owns.
#pragma once

#include <functional>

class QFileDialog;
class QWidget;

namespace CSVSavePanel {

// Sets `panel` up as a save panel of the two types; it may create folders.
void configureSavePanel(QFileDialog *panel);

// Places `accessoryView` below the panel's file list and buttons, across its
// whole width; the panel takes it over.
void setAccessoryView(QFileDialog *panel, QWidget *accessoryView);

// The accessory view placed with setAccessoryView(), or null.
QWidget *accessoryView(const QFileDialog *panel);

// Dims `window` (when there is one) for a panel or alert about to show over
// it and answers the one step that undims it, to run when that has ended.
std::function<void()> dimWindowForSheet(QWidget *window);

} // namespace CSVSavePanel

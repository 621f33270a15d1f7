// The about window: the application's name, its version ("Version 0.1.0
// (build)") and its copyright line, with a Close button. Made once by the
// application controller and kept for the process.
#pragma once

#include <QDialog>

class QLabel;

class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

    // The version line: "VSversion", the short version and the build number.
    static QString versionText();

    QLabel *versionString = nullptr;
    QLabel *copyrightString = nullptr;

    void closeDialog();
};

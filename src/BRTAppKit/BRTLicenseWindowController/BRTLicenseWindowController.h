// The licence agreement window: one for the process, made on first use and
// never destroyed. It shows the compiled-in licence text with every web,
// FTP and mail address made a blue link that opens on click, under the
// title "<application> Licence Agreement", and a Close button; Escape
// closes it too. A missing text leaves the window empty.
#pragma once

#include <QObject>

class QDialog;
class URLTextView;

class BRTLicenseWindowController : public QObject
{
    Q_OBJECT
public:
    // Where the licence text is read from.
    inline static const QString LicenseResource = QStringLiteral(":/text/BRTLicense.html");

    static BRTLicenseWindowController *sharedLicenseWindow();

    // Centres the window on its screen and brings it up.
    void showLicenseWindow();

    QDialog *window() const { return m_window; }
    URLTextView *textView() const { return m_textView; }

    // Reads the text into the view with its links marked, and sets the
    // window title. Done once, when the window is made.
    void awakeFromNib();

private:
    BRTLicenseWindowController();

    QDialog *m_window = nullptr;
    URLTextView *m_textView = nullptr;
};

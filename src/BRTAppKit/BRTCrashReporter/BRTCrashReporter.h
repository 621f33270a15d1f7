// Offers, once per crash, to send the newest crash log of this application.
// checkForCrash() runs at launch: when a crash log is newer than the last
// one asked about, it asks; on yes a reporter shows its window with the
// report (the last crash report and the application's own console lines,
// editable) and a field for the user's description, and Send posts both as
// a form to the "BRTCrashReporterCGIURL" endpoint. A failed post says so
// and leaves the window open as typed; without an endpoint the user is told
// so and may copy or save the report instead. One reporter lives while its
// window is shown.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDialog;
class QPlainTextEdit;

class BRTCrashReporter : public QObject
{
    Q_OBJECT
public:
    inline static const QString LastCrashReportDateKey = QStringLiteral("BRTCrashReporterLastCrashReportDate");
    inline static const QString ReportSeparator = QStringLiteral("\n\n**********\n\n");
    inline static const QString UnreadableReport = QStringLiteral("*** Couldn't read Report ***");
    // Only the end of a crash log or of the console log is read.
    static constexpr qint64 MaximumReadSize = 1024 * 1024;

    // Where crash logs and the console log are looked for, and the
    // executable whose logs count. Defaults: this application's.
    struct SearchLocation
    {
        QString crashReportsFolder;
        QString consoleLogPath;
        QString executable;
    };
    static SearchLocation searchLocation();
    static void setSearchLocation(const SearchLocation &location); // tests point it elsewhere

    static void checkForCrash();
    // The newest "<exe>_…crash" file below the crash folder; empty when none.
    static QString pathAndNameOfCrashReportFile();
    // The last report of the newest crash log; "" without one (and for an
    // empty one); the unreadable-report text when it cannot be read as UTF-8.
    static QString lastCrashReport();
    static QString applicationName();
    // The console log from the first line this application wrote to its
    // end; "" when the log cannot be read.
    static QString consoleLog();

    BRTCrashReporter();
    ~BRTCrashReporter() override;

    // Fills the report, empties the description and runs the window modally.
    void showReporterDialog();
    // Fills the window without showing it.
    void prepareReporterDialog();
    // Both buttons: tag 1 sends, anything else closes without sending.
    void sendActionAbort(int tag);

    QDialog *reporterWindow() const { return m_reporterWindow.get(); }
    QPlainTextEdit *reportTextView() const { return m_reportTextView; }
    QPlainTextEdit *describeTextView() const { return m_describeTextView; }

private:
    std::unique_ptr<QDialog> m_reporterWindow;
    QPlainTextEdit *m_reportTextView = nullptr;
    QPlainTextEdit *m_describeTextView = nullptr;
};

/*
 * Tests the crash reporter against a temporary folder that SetUp sets as its search location, with
 * crash logs and a console log written at chosen modification times. They check which log is
 * picked, what text is read from it, and that the crash question is offered only once, using the
 * stored last-report date. They also check posting to a loopback HTTP server, the copy or save
 * fallback when no address is set, and a log from a real crashing helper. AlertAnswerer answers
 * modal alerts by polling, because checkForCrash and sendActionAbort wait inside the alert's own
 * event loop.
 */
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTCrashReporter.h"
#include "LoopbackHttpServer.h"
#include "NoAddressAlertAnswerer.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "tabwright/platform/UserDefaults.h"

#include <QTest>
#include <QAbstractButton>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace tabwright;

namespace {

// The executable name the reporter searches for; logs count only when named with this prefix and
// an underscore.
const QString Exe = QStringLiteral("Name");

// Creates missing parent folders and truncates any old content. The modification time is set only
// when a valid one is given, and a failed open ends just this helper, not the test.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Flushing first writes the buffered bytes before the time is set, so a write at close cannot
    // move the modification time again.
    file.flush();
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Acts on the next alert once it is up (polling, so it never blocks the
// event loop an alert or a post runs); counts how many it has seen.
struct AlertAnswerer
{
    int seen = 0;
    QString lastTitle;
    // Each call starts its own 5 ms timer. The first timer that sees a visible alert stops,
    // schedules its own deletion, counts the alert, records its title and runs the action.
    void answerNext(const std::function<void(QMessageBox *)> &act)
    {
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, act, timer] {
            if (QMessageBox *alert = TestSupport::visibleAlert()) {
                timer->stop();
                timer->deleteLater();
                ++seen;
                lastTitle = alert->windowTitle();
                act(alert);
            }
        });
        timer->start();
        pending.append(timer);
    }
    // Stops waiting for alerts that never came.
    ~AlertAnswerer()
    {
        // A QPointer goes null once deleteLater has run, so only timers still waiting for an alert
        // are deleted here.
        for (const QPointer<QTimer> &timer : pending)
            delete timer.data();
    }
    QList<QPointer<QTimer>> pending;
};

class CrashReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Search location is the crash folder, the console log path and the executable name.
        BRTCrashReporter::setSearchLocation({folder.path() + "/CrashReports", folder.path() + "/Logs/console.log", Exe});
        // Clearing the stored date makes every log look new, so each test starts with a crash to
        // offer.
        UserDefaults::standardUserDefaults()->removeObjectForKey(BRTCrashReporter::LastCrashReportDateKey);
    }
    void TearDown() override
    {
        // Closes any alert a test left open, so it cannot block later tests.
        TestSupport::closeAlerts();
        BRTCrashReporter::setSearchLocation({});
        // Removes the send address so the next test starts without one.
        UserDefaults::standardUserDefaults()->removeObjectForKey("BRTCrashReporterCGIURL");
    }
    QString crashPath(const QString &name) const { return folder.path() + "/CrashReports/" + name; }

    QTemporaryDir folder;
};

} // namespace

TEST_F(CrashReporterTest, TheNewestCrashLogOfThisExecutableIsFound)
{
    // Before the folder exists no log is found and the result is empty.
    EXPECT_EQ(BRTCrashReporter::pathAndNameOfCrashReportFile(), ""); // no folder at all
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    writeFile(crashPath("Name_2013-01-01.crash"), "old", base);
    writeFile(crashPath("Name_2013-02-01.crash"), "new", base.addDays(1));
    writeFile(crashPath("Other_2013-03-01.crash"), "other", base.addDays(2));
    writeFile(crashPath("Name.crash"), "no underscore", base.addDays(2));
    writeFile(crashPath("Name_2013-04-01.crash.txt"), "wrong ending", base.addDays(2));
    QDir().mkpath(crashPath("Name_folder.crash")); // a directory named like a crash log
    // Of the candidates, only the two "Name_*.crash" files qualify. The newer of them, at base + 1
    // day, wins even though other names, a missing underscore, a wrong ending and a directory are
    // all newer.
    EXPECT_EQ(BRTCrashReporter::pathAndNameOfCrashReportFile(), crashPath("Name_2013-02-01.crash"));

    // The relative path counts: a subfolder named for the executable is searched.
    writeFile(crashPath("Name_helper/x.crash"), "deep", base.addDays(3));
    // At base + 3 days the file in the subfolder is newest, so nested paths are searched too.
    EXPECT_EQ(BRTCrashReporter::pathAndNameOfCrashReportFile(), crashPath("Name_helper/x.crash"));
}

TEST_F(CrashReporterTest, TheLastReportAndTheOwnLogLinesAreShown)
{
    EXPECT_EQ(BRTCrashReporter::lastCrashReport(), "");
    writeFile(crashPath("Name_1.crash"), "first\n\n**********\n\nsecond\n\n**********\n\nthird report");
    // Reports in one file are separated by a line of asterisks between blank lines, and only the
    // last one is returned.
    EXPECT_EQ(BRTCrashReporter::lastCrashReport(), "third report");
    writeFile(crashPath("Name_1.crash"), "broken \xFF\xFE bytes");
    // Bytes that are not valid UTF-8 give the fixed placeholder instead of partly decoded text.
    EXPECT_EQ(BRTCrashReporter::lastCrashReport(), "*** Couldn't read Report ***");
    writeFile(crashPath("Name_1.crash"), ""); // read, and nothing in it
    EXPECT_EQ(BRTCrashReporter::lastCrashReport(), "");

    EXPECT_EQ(BRTCrashReporter::consoleLog(), "");
    // From the first line of this application on, every line is kept.
    const struct
    {
        const char *log;
        const char *shown;
    } logs[] = {
        {"", ""},
        {"T0 Other[13]: before\nT1 Other[13]: more\n", ""},
        {"T0 Other[13]: before\nT1 Name[12]: started\nT2 Other[13]: between\nT3 Name[12]: opened\n",
         "T1 Name[12]: started\nT2 Other[13]: between\nT3 Name[12]: opened\n"},
        {"T1 Name[12]: a message\nof two lines", "T1 Name[12]: a message\nof two lines"},
        {"Name: no bracket\nName[1]", "Name[1]"},
    };
    // The cases show that lines before the first line containing "Name[" are dropped, that a log
    // with no such line gives nothing, and that continuation lines without a prefix are kept.
    for (const auto &c : logs) {
        writeFile(folder.path() + "/Logs/console.log", c.log);
        EXPECT_EQ(BRTCrashReporter::consoleLog(), QString::fromUtf8(c.shown)) << c.log;
    }

    // Only the last megabyte of a big log is read, from a whole character on.
    QByteArray big(BRTCrashReporter::MaximumReadSize, 'x');
    // The prepended line lies more than MaximumReadSize bytes from the end, so reading only the
    // tail leaves it out, while the two-byte character near the end stays whole.
    big.prepend("Name[1]: lost\n");
    big.append("\n2026 Name[1]: \xC3\xBC kept\n");
    writeFile(folder.path() + "/Logs/console.log", big);
    EXPECT_EQ(BRTCrashReporter::consoleLog(), QString::fromUtf8("2026 Name[1]: \xC3\xBC kept\n"));

    BRTCrashReporter reporter;
    writeFile(crashPath("Name_1.crash"), "the report");
    reporter.prepareReporterDialog();
    // The report view joins the crash report, a blank line and the console log.
    EXPECT_EQ(reporter.reportTextView()->toPlainText(), QString::fromUtf8("the report\n\n2026 Name[1]: \xC3\xBC kept\n"));
    EXPECT_EQ(reporter.describeTextView()->toPlainText(), "");
    TestSupport::saveWindowScreenshot(reporter.reporterWindow(), "crash-reporter-window.png");
}

TEST_F(CrashReporterTest, EachCrashLogIsOfferedOnce)
{
    // Dated 30 s ago, which is later than the cleared last-report date, so the crash is offered.
    writeFile(crashPath("Name_1.crash"), "report", QDateTime::currentDateTime().addSecs(-30));
    AlertAnswerer answerer;
    int questionWidth = 0;
    QString message;
    answerer.answerNext([&](QMessageBox *alert) {
        TestSupport::saveScreenshot(alert->grab(), "crash-question.png");
        questionWidth = alert->width();
        message = alert->informativeText();
        alert->reject(); // Escape: don't send
    });
    // checkForCrash returns only after the answerer's timer has rejected the alert.
    BRTCrashReporter::checkForCrash();
    EXPECT_EQ(answerer.seen, 1);
    // Named as the user knows the application, not by its file ("Name").
    EXPECT_EQ(answerer.lastTitle, "Tabwright quit unexpectedly");
    EXPECT_TRUE(message.startsWith("The last time Tabwright was used")) << message.toStdString();
    // Wide enough for a title bar to show the whole title beside its buttons.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    // The alert must be at least the bold title's width plus 120 pixels wide.
    EXPECT_GE(questionWidth, QFontMetrics(titleFont).horizontalAdvance(answerer.lastTitle) + 120);
    // Offering the crash stores its date, and that date stops the next check from asking again.
    EXPECT_GT(UserDefaults::standardUserDefaults()->doubleForKey(BRTCrashReporter::LastCrashReportDateKey), 0.0);

    answerer.answerNext([](QMessageBox *alert) { alert->reject(); });
    BRTCrashReporter::checkForCrash();
    // No alert comes, so the second timer keeps polling until the answerer's destructor deletes
    // it; seen stays 1.
    TestSupport::closeAlerts();
    EXPECT_EQ(answerer.seen, 1);

    // A later crash is offered again.
    writeFile(crashPath("Name_2.crash"), "report", QDateTime::currentDateTime().addSecs(5));
    answerer.answerNext([](QMessageBox *alert) { alert->reject(); });
    BRTCrashReporter::checkForCrash();
    EXPECT_EQ(answerer.seen, 2);
}

TEST_F(CrashReporterTest, SendPostsTheReportAndAFailureKeepsTheWindow)
{
    writeFile(crashPath("Name_1.crash"), "the report");
    {
        // The first server answers 500. The block ends this server and reporter before the
        // successful case begins.
        LoopbackHttpServer server(LoopbackHttpServer::Answer::Error500);
        UserDefaults::standardUserDefaults()->setObjectForKey(server.url("/crash").toString(), "BRTCrashReporterCGIURL");
        BRTCrashReporter reporter;
        reporter.prepareReporterDialog();
        reporter.reporterWindow()->show();
        reporter.describeTextView()->setPlainText("I opened a file");
        AlertAnswerer answerer;
        answerer.answerNext([](QMessageBox *alert) {
            TestSupport::saveScreenshot(TestSupport::grabSheetOverWindow(alert), "crash-send-failed.png");
            alert->accept();
        });
        // Argument 1 sends the report, while 0 is Don't Send; the failure alert leaves the window
        // and the typed description in place.
        reporter.sendActionAbort(1);
        EXPECT_EQ(answerer.seen, 1);
        EXPECT_EQ(answerer.lastTitle, "The report could not be sent");
        EXPECT_TRUE(reporter.reporterWindow()->isVisible());
        EXPECT_EQ(reporter.describeTextView()->toPlainText(), "I opened a file");
        EXPECT_EQ(server.requests().size(), 1);
    }
    LoopbackHttpServer server(LoopbackHttpServer::Answer::Ok200);
    UserDefaults::standardUserDefaults()->setObjectForKey(server.url("/crash").toString(), "BRTCrashReporterCGIURL");
    BRTCrashReporter reporter;
    reporter.prepareReporterDialog();
    reporter.reporterWindow()->show();
    reporter.describeTextView()->setPlainText("I opened a file");
    reporter.sendActionAbort(1);
    EXPECT_FALSE(reporter.reporterWindow()->isVisible());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.head().contains("\r\nUser-Agent: BRTCrashReporter\r\n"));
    // The crash log field holds the report plus the two newlines from joining it with an empty
    // console log.
    EXPECT_TRUE(server.body().contains("name=\"crashlog\"\r\n\r\nthe report\n\n\r\n"));
    EXPECT_TRUE(server.body().contains("name=\"description\"\r\n\r\nI opened a file\r\n"));

    // Don't Send sends nothing.
    BRTCrashReporter declined;
    declined.prepareReporterDialog();
    declined.reporterWindow()->show();
    declined.sendActionAbort(0);
    EXPECT_FALSE(declined.reporterWindow()->isVisible());
    // The count is still the single connection from the earlier send.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(CrashReporterTest, WithoutAnAddressTheReportCanBeCopiedOrSavedInstead)
{
    writeFile(crashPath("Name_1.crash"), "the report");
    const QString saved = TestSupport::scratchDirectory() + "/crash-kept.txt";
    const struct
    {
        const char *name;
        QString button;
        QString savePath;
        bool windowStays;
    } cases[] = {
        {"copied", "Copy Report", QString(), false},
        {"saved", QString::fromUtf8("Save Report\u2026"), saved, false},
        {"cancelled", "Cancel", QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding the clipboard with "before" shows whether a case copied anything.
        QGuiApplication::clipboard()->setText("before");
        BRTCrashReporter reporter;
        reporter.prepareReporterDialog();
        reporter.reporterWindow()->show();
        reporter.describeTextView()->setPlainText("I opened a file");
        NoAddressAlertAnswerer alert(c.button, c.savePath, "crash-no-address.png");
        reporter.sendActionAbort(1);
        EXPECT_EQ(alert.title, "This copy of Tabwright has no address to send reports to.");
        EXPECT_EQ(reporter.reporterWindow()->isVisible(), c.windowStays);
        // Both copy and save keep the description, a blank line, then the report with its joining
        // newlines.
        const QString kept = "I opened a file\n\nthe report\n\n";
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.button == "Copy Report" ? kept : "before");
        if (!c.savePath.isEmpty())
            EXPECT_EQ(QString::fromUtf8(TestSupport::fileContents(c.savePath)), kept);
        // Each choice must leave no alert open behind it.
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
    }
}

TEST_F(CrashReporterTest, ACrashingProgramLeavesOneLogThatIsOfferedOnce)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    QProcess helper;
    // The helper is expected to crash itself and write one log into the folder given as its
    // argument.
    helper.start(QStringLiteral(TABWRIGHT_CRASH_HELPER), {folder.path() + "/CrashReports"});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);

    const QFileInfoList logs = QDir(folder.path() + "/CrashReports").entryInfoList({"tabwright_crash_helper_*.crash"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // The log must be neither readable nor writable by group or others.
    EXPECT_EQ(logs.first().permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    const QByteArray log = TestSupport::fileContents(logs.first().absoluteFilePath());
    EXPECT_TRUE(log.contains("(SIGSEGV)")) << log.constData();
    EXPECT_TRUE(log.contains("Process: tabwright_crash_helper [")) << log.constData();
    EXPECT_TRUE(log.contains("Backtrace:\n")) << log.constData();
    EXPECT_GT(log.count('\n'), 8);

    // Search is pointed at the helper's name with no console log, so its real log must be found
    // and offered once.
    BRTCrashReporter::setSearchLocation({folder.path() + "/CrashReports", QString(), "tabwright_crash_helper"});
    EXPECT_EQ(BRTCrashReporter::pathAndNameOfCrashReportFile(), logs.first().absoluteFilePath());
    AlertAnswerer answerer;
    answerer.answerNext([](QMessageBox *alert) { alert->reject(); });
    BRTCrashReporter::checkForCrash();
    answerer.answerNext([](QMessageBox *alert) { alert->reject(); });
    BRTCrashReporter::checkForCrash();
    TestSupport::closeAlerts();
    EXPECT_EQ(answerer.seen, 1);
}

TEST_F(CrashReporterTest, ItsWindowTakesTheMouse)
{
    writeFile(crashPath("Name_1.crash"), "the report");
    BRTCrashReporter reporter;
    reporter.prepareReporterDialog();
    reporter.reporterWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reporter.reporterWindow()));
    // The check must return at least 3 for the reporter window.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(reporter.reporterWindow(), "crash reporter"), 3);
    reporter.reporterWindow()->hide();
}

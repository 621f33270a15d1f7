// The application started from a shell where it cannot open a window (over
// ssh or sudo without a display): it says why on standard error and ends with
// status 1, and leaves no crash to offer at the next start.
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The environment of a start from a shell without a display, with a home of
// its own; `platform` (null: Qt's own choice) names the windowing system.
QProcessEnvironment environmentWithoutDisplay(const QTemporaryDir &home, const char *platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    if (platform)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    return environment;
}

TEST(ApplicationStart, WithoutADisplayItSaysWhyAndRecordsNoCrash)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const struct
    {
        const char *name;
        const char *platform; // null: Qt's own choice
        const char *reason;   // on standard error
    } cases[] = {
        {"no display", nullptr, "could not connect to display"},
        {"a windowing system that does not exist", "nowhere", "\"nowhere\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess application;
        application.setProcessEnvironment(environmentWithoutDisplay(home, c.platform));
        application.start(QStringLiteral(TABWRIGHT_EXECUTABLE), {});
        ASSERT_TRUE(application.waitForFinished(30000));
        const QByteArray errors = application.readAllStandardError();
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << errors.constData();
        EXPECT_EQ(application.exitCode(), 1) << errors.constData();
        EXPECT_TRUE(errors.contains(c.reason)) << errors.constData();
        EXPECT_TRUE(errors.contains("failed to start")) << errors.constData();
        const QDir crashes(home.filePath(QStringLiteral("data/Tabwright/CrashReports")));
        EXPECT_TRUE(crashes.entryList({QStringLiteral("*.crash")}, QDir::Files).isEmpty());
    }
}

// An unknown option is judged before the windowing system is reached: the
// usage error, not the missing display, whatever the display.
TEST(ApplicationStart, AnUnknownOptionIsAUsageErrorWithOrWithoutADisplay)
{
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const char *const platforms[] = {nullptr, "xcb", "nowhere", "offscreen"};
    for (const char *platform : platforms) {
        SCOPED_TRACE(platform ? platform : "Qt's choice");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess application;
        application.setProcessEnvironment(environmentWithoutDisplay(home, platform));
        application.start(QStringLiteral(TABWRIGHT_EXECUTABLE),
                          {QStringLiteral("-platformtheme"), QStringLiteral("none"), QStringLiteral("--bogus"),
                           QStringLiteral("a.csv")});
        ASSERT_TRUE(application.waitForFinished(30000));
        const QByteArray errors = application.readAllStandardError();
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << errors.constData();
        EXPECT_EQ(application.exitCode(), 2) << errors.constData();
        EXPECT_TRUE(errors.startsWith("tabwright: Unknown option 'bogus'.\n")) << errors.constData();
        EXPECT_FALSE(errors.contains("display")) << errors.constData();
        EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
            << "nothing written";
    }
}

} // namespace

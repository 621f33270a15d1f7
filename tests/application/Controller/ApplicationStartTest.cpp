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

TEST(ApplicationStart, WithoutADisplayItSaysWhyAndRecordsNoCrash)
{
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        if (c.platform)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess application;
        application.setProcessEnvironment(environment);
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

} // namespace

/*
 * Checks the message handler that ConsoleLog installs. Each Qt message line goes to a log file
 * that is private to its owner and prefixed with linePrefix. The file is rotated to ".1" once it
 * outgrows MaximumSize. Lines the file cannot take go to standard error instead, and a fatal
 * message goes to both. Also checks InfoDictionary keys compiled into the test binary, a key that
 * user defaults can override, and the name CrashLog gives a crash file.
 */
#include "CapturedStandardError.h"
#include "tabwright/platform/ConsoleLog.h"
#include "tabwright/platform/CrashLog.h"
#include "tabwright/platform/InfoDictionary.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabwright;

TEST(ConsoleLog, EveryLineIsPrefixedAndTheLogStaysSmallAndPrivate)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/Logs/console.log";
    CapturedStandardError standardError;
    // install returns the handler it replaced. Every test puts that one back, so later tests no
    // longer write into this log.
    const QtMessageHandler previous = ConsoleLog::install(path);
    qWarning("first line\nsecond line");
    const QString prefix = ConsoleLog::linePrefix();
    EXPECT_TRUE(prefix.startsWith(InfoDictionary::executableName() + "["));
    const QStringList lines = QString::fromUtf8(TestSupport::fileContents(path)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(prefix + "first line"));
    EXPECT_TRUE(lines[1].endsWith(prefix + "second line"));
    // Neither group nor others may read the log.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // Fill the log past its limit.
    const QString chunk(1000, 'x');
    // 1100 lines of 1000 characters is about 1.1 million bytes, which the checks below expect to
    // push the log past MaximumSize and into a rotated ".1" file.
    for (int i = 0; i < 1100; ++i)
        qDebug("%s", qPrintable(chunk));
    qInstallMessageHandler(previous);
    EXPECT_LE(QFileInfo(path).size(), ConsoleLog::MaximumSize);
    EXPECT_TRUE(QFileInfo::exists(path + ".1"));
    // The terminal stays quiet: every line went to the log alone.
    EXPECT_EQ(standardError.written(), QByteArray());
}

TEST(ConsoleLog, LinesTheLogCannotTakeGoToStandardError)
{
    // Its folder is a file: the log can never be made.
    const QString notAFolder = TestSupport::writeScratchFile("console-log-parent", "x");
    CapturedStandardError standardError;
    // A path under a regular file can never be created, so every line falls back to standard error
    // with the same prefix.
    const QtMessageHandler previous = ConsoleLog::install(notAFolder + "/console.log");
    qWarning("kept somewhere");
    qInstallMessageHandler(previous);
    const QByteArray written = standardError.written();
    EXPECT_TRUE(written.endsWith(ConsoleLog::linePrefix().toUtf8() + "kept somewhere\n")) << written.constData();
}

TEST(ConsoleLog, TheMessageTheApplicationEndsWithGoesToStandardErrorToo)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/Logs/console.log";
    CapturedStandardError standardError;
    const QtMessageHandler previous = ConsoleLog::install(path);
    // The handler itself: qFatal() would end the test.
    const QtMessageHandler handler = qInstallMessageHandler(previous);
    handler(QtFatalMsg, QMessageLogContext(), QStringLiteral("cannot go on\nbecause of this\n"));
    const QByteArray exe = InfoDictionary::executableName().toUtf8();
    // On standard error, each line of the fatal message gets the executable name and ": " in
    // front, and the trailing newline adds no empty line.
    EXPECT_EQ(standardError.written(), exe + ": cannot go on\n" + exe + ": because of this\n");
    EXPECT_TRUE(TestSupport::fileContents(path).contains(ConsoleLog::linePrefix().toUtf8() + "because of this\n"));
}

TEST(InfoDictionary, CompiledInKeysAndEndpointsFromTheDefaults)
{
    EXPECT_EQ(InfoDictionary::stringForKey("CFBundleName"), "Tabwright");
    EXPECT_EQ(InfoDictionary::stringForKey("CFBundleExecutable"), "test_platform");
    EXPECT_FALSE(InfoDictionary::stringForKey("CFBundleShortVersionString").isEmpty());
    EXPECT_FALSE(InfoDictionary::objectForInfoDictionaryKey("NoSuchKey").isValid());
    // The crash-report endpoint is empty until a user default is set. Once set, it overrides the
    // compiled-in value. It is removed again so later tests see the empty value.
    EXPECT_EQ(InfoDictionary::stringForKey("BRTCrashReporterCGIURL"), "");
    UserDefaults::standardUserDefaults()->setObjectForKey("https://example.org/crash", "BRTCrashReporterCGIURL");
    EXPECT_EQ(InfoDictionary::stringForKey("BRTCrashReporterCGIURL"), "https://example.org/crash");
    UserDefaults::standardUserDefaults()->removeObjectForKey("BRTCrashReporterCGIURL");
    // The crash file name joins the program name, the time formatted as shown and the number with
    // underscores, and ends in ".crash".
    EXPECT_EQ(CrashLog::crashFileName("tabwright", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 42),
              "tabwright_2026-01-02-030405_42.crash");
}

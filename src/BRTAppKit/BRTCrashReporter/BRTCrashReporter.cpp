/*
 * Runs once at launch through checkForCrash(): it finds the newest matching crash log, compares
 * its modification time with the time stored when the user was last asked, and asks again only
 * when the log is newer. On yes it builds a modal window filled from two file tails, the crash log
 * and the console log, read from the end and cut to MaximumReadSize. Send hands the edited text to
 * BRTReportAlert and closes the window unless the post failed. searchLocation() decides where
 * every lookup happens, so a location set once redirects them all.
 */
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTCrashReporter.h"

#include "tabwright/platform/AlertWidth.h"
#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTReportAlert.h"
#include "tabwright/platform/ConsoleLog.h"
#include "tabwright/platform/CrashLog.h"
#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

using namespace tabwright;

namespace {

// Names both the strings table for every user-visible text and the reporter window's object name.
const QString TableName = QStringLiteral("BRTCrashReporter");
const QByteArray UserAgent = QByteArrayLiteral("BRTCrashReporter");

QString text(const char *key)
{
    return StringsTable::localizedString(TableName, QString::fromLatin1(key));
}

std::optional<BRTCrashReporter::SearchLocation> &overriddenLocation()
{
    // A function-local static: after setSearchLocation() it holds a value for the rest of the
    // process, and the defaults are never read again.
    static std::optional<BRTCrashReporter::SearchLocation> location;
    return location;
}

// The last MaximumReadSize bytes of a file, starting at a whole UTF-8
// character; nothing when it cannot be read.
std::optional<QByteArray> readTail(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // Only a file larger than MaximumReadSize is cut; a smaller one is read whole from its first
    // byte.
    const bool cut = size > BRTCrashReporter::MaximumReadSize;
    if (cut && !file.seek(size - BRTCrashReporter::MaximumReadSize))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (cut) {
        qsizetype start = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a seek landing inside a
        // three-byte character drops its two trailing bytes before decoding.
        while (start < bytes.size() && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
            ++start;
        bytes.remove(0, start);
    }
    return bytes;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // Any invalid sequence sets hasError(), and the caller then shows the unreadable-report text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// "Send" (true), or "Don't Send", Escape or closing the question (false).
// The user knows the application by its display name, not by its file.
bool askToSend()
{
    const QString name = InfoDictionary::stringForKey(InfoDictionary::BundleName);
    const QString title = text("WANT_TO_SEND_CRASH_TITLE").arg(name);
    // The formatted title serves as both the window title and the main text.
    QMessageBox question(QMessageBox::Question, title, title);
    question.setTextFormat(Qt::PlainText);
    question.setInformativeText(text("WANT_TO_SEND_CRASH").arg(name));
    QPushButton *send = question.addButton(text("WANT_TO_SEND_CRASH_SEND"), QMessageBox::AcceptRole);
    QPushButton *dontSend = question.addButton(text("WANT_TO_SEND_CRASH_DONT_SEND"), QMessageBox::RejectRole);
    question.setDefaultButton(send);
    // With Send as default and Don't Send as escape button, Return sends, while Escape and closing
    // the box never make clickedButton() equal to send.
    question.setEscapeButton(dontSend);
    AlertWidth::fitToTitle(question);
    question.exec();
    return question.clickedButton() == send;
}

} // namespace

BRTCrashReporter::SearchLocation BRTCrashReporter::searchLocation()
{
    // An override set through setSearchLocation() always takes precedence over this application's
    // own locations.
    if (overriddenLocation())
        return *overriddenLocation();
    return {CrashLog::crashReportsFolder(), ConsoleLog::logFilePath(), InfoDictionary::executableName()};
}

void BRTCrashReporter::setSearchLocation(const SearchLocation &location)
{
    overriddenLocation() = location;
}

QString BRTCrashReporter::applicationName()
{
    return searchLocation().executable;
}

QString BRTCrashReporter::pathAndNameOfCrashReportFile()
{
    const SearchLocation location = searchLocation();
    // Made absolute so that relativeFilePath() here and filePath() in the return use the same
    // base.
    const QString folder = QDir(location.crashReportsFolder).absolutePath();
    const QString prefix = location.executable + QLatin1Char('_');
    struct Candidate
    {
        QString relativePath;
        QDateTime modified;
    };
    std::vector<Candidate> candidates;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(folder).relativeFilePath(it.filePath());
        // The prefix is tested on the path relative to the folder, so "App_1.crash" at the top
        // matches, while "logs/App_1.crash" does not because its relative path starts with
        // "logs/".
        if (relative.startsWith(prefix) && relative.endsWith(QLatin1String(".crash")) && it.fileInfo().isFile())
            candidates.push_back({relative, it.fileInfo().lastModified()});
    }
    // The walk's order is the file system's: sort, so a tie always goes the same way.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.relativePath < b.relativePath; });
    const Candidate *newest = nullptr;
    // The strict comparison keeps the earlier candidate on equal times, so a tie goes to the
    // smallest relative path after the sort.
    for (const Candidate &candidate : candidates)
        if (!newest || candidate.modified > newest->modified)
            newest = &candidate;
    return newest ? QDir(folder).filePath(newest->relativePath) : QString();
}

QString BRTCrashReporter::lastCrashReport()
{
    const QString path = pathAndNameOfCrashReportFile();
    // A log found but deleted before this check yields "", the same as having no log.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString(QLatin1String(""));
    const std::optional<QByteArray> bytes = readTail(path);
    const std::optional<QString> report = bytes ? decodeUtf8(*bytes) : std::nullopt;
    if (!report)
        return UnreadableReport;
    // Without a separator the whole text is the last report; text ending in a separator gives "".
    return report->split(ReportSeparator).constLast();
}

QString BRTCrashReporter::consoleLog()
{
    const std::optional<QByteArray> bytes = readTail(searchLocation().consoleLogPath);
    if (!bytes)
        return QString(QLatin1String(""));
    // From the first line this application wrote on, every line goes: the
    // lines of a message after its first, and whatever follows it.
    const QString marker = applicationName() + QLatin1Char('[');
    // Decoded leniently, unlike the crash report, so bad bytes never blank the console part.
    const QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    // The marker matches lines of the form "name[pid]"; when no line holds it, first is the end
    // and the result is "".
    const auto first = std::find_if(lines.cbegin(), lines.cend(),
                                    [&marker](const QString &line) { return line.contains(marker); });
    return QStringList(first, lines.cend()).join(QLatin1Char('\n'));
}

void BRTCrashReporter::checkForCrash()
{
    try {
        const QString path = pathAndNameOfCrashReportFile();
        if (path.isEmpty())
            return;
        const QDateTime modified = QFileInfo(path).lastModified();
        // A file whose time cannot be read is never asked about.
        if (!modified.isValid())
            return;
        UserDefaults *defaults = UserDefaults::standardUserDefaults();
        const double asked = defaults->doubleForKey(LastCrashReportDateKey);
        // Times are fractional seconds since the epoch; the question comes only when the stored
        // time is strictly earlier, and a NaN stored value never asks.
        if (!(asked < modified.toMSecsSinceEpoch() / 1000.0))
            return;
        const bool send = askToSend();
        // Stored before the report window opens, so this log is never offered
        // again; as a double, since a 32-bit float is 128 s coarse here and,
        // rounded down, could fall before the log just asked about.
        defaults->setDoubleForKey(QDateTime::currentMSecsSinceEpoch() / 1000.0, LastCrashReportDateKey);
        defaults->synchronize();
        if (send) {
            // Lives on the stack: exec() blocks until the window closes, so the reporter outlasts
            // its window.
            BRTCrashReporter reporter;
            reporter.showReporterDialog();
        }
    } catch (const std::exception &exception) {
        // Only std::exception is caught and logged; other throws leave this function.
        qWarning("Exception during check for crash: %s", exception.what());
    }
}

BRTCrashReporter::BRTCrashReporter()
    : m_reporterWindow(std::make_unique<QDialog>())
    , m_reportTextView(new QPlainTextEdit)
    , m_describeTextView(new QPlainTextEdit)
{
    QDialog *window = m_reporterWindow.get();
    window->setObjectName(TableName);
    window->setWindowTitle(text("REPORTER_WINDOW_TITLE"));
    auto *explanation = new QLabel(text("REPORTER_EXPLANATION"));
    explanation->setWordWrap(true);
    m_reportTextView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_reportTextView->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *describeLabel = new QLabel(text("REPORTER_DESCRIBE_LABEL"));
    describeLabel->setBuddy(m_describeTextView);
    m_describeTextView->setTabChangesFocus(true);
    // Sized to show five lines of the description in its own font.
    m_describeTextView->setFixedHeight(m_describeTextView->fontMetrics().lineSpacing() * 5);

    auto *buttons = new QDialogButtonBox;
    QPushButton *send = buttons->addButton(text("REPORTER_SEND"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(text("REPORTER_CANCEL"), QDialogButtonBox::RejectRole);
    send->setDefault(true);
    // Both buttons end in sendActionAbort(): tag 1 sends, tag 0 closes.
    connect(send, &QPushButton::clicked, this, [this] { sendActionAbort(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { sendActionAbort(0); });

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(explanation);
    layout->addWidget(m_reportTextView, 1);
    layout->addWidget(describeLabel);
    layout->addWidget(m_describeTextView);
    layout->addWidget(buttons);
    window->resize(640, 520);
}

BRTCrashReporter::~BRTCrashReporter() = default;

void BRTCrashReporter::prepareReporterDialog()
{
    // Report first, then a blank line, then the console lines, all editable before sending.
    m_reportTextView->setPlainText(BRTNSStringExtension::stringWithStrings({lastCrashReport(), QStringLiteral("\n\n"), consoleLog()}));
    m_describeTextView->clear();
    // Cleared on every preparation, so nothing typed on an earlier showing remains.
    m_describeTextView->setFocus();
}

void BRTCrashReporter::showReporterDialog()
{
    prepareReporterDialog();
    m_reporterWindow->exec();
}

void BRTCrashReporter::sendActionAbort(int tag)
{
    if (tag == 1) {
        const QString report = m_reportTextView->toPlainText();
        const QString description = m_describeTextView->toPlainText();
        // The fourth value joins the description and the report with a blank line, or is the
        // report alone when the description is empty.
        const BRTReportAlert::Outcome outcome = BRTReportAlert::postFromWindow(
            m_reporterWindow.get(),
            {QUrl(InfoDictionary::stringForKey(InfoDictionary::CrashReporterCGIURL)),
             BRTMultipartForm::crashForm(report, description), UserAgent,
             description.isEmpty() ? report : description + QStringLiteral("\n\n") + report,
             text("CRASH_REPORT_FILE_NAME").arg(InfoDictionary::stringForKey(InfoDictionary::BundleName))},
            {text("CRASH_REPORT_ERROR_TITLE"), text("CRASH_REPORT_ERROR_MESSAGE"), text("CRASH_REPORT_OK")});
        if (outcome == BRTReportAlert::Outcome::NotSent)
            return; // the window stays as typed: the user may try again or close it
    }
    // Ends the modal exec() of showReporterDialog(): Accepted only after a send that was not
    // reported as NotSent.
    m_reporterWindow->done(tag == 1 ? QDialog::Accepted : QDialog::Rejected);
}
